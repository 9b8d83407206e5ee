/*
 * Runs one debug session over standard input and output, then returns 0.
 */
#include "adapter.h"

#include <unistd.h>

#include "protocol.h"
#include "session.h"

int yb_rundap()
{
    dapchannel channel(STDIN_FILENO, STDOUT_FILENO);
    dapsession session(channel);
    session.serve();
    return 0;
}
