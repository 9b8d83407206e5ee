// ybdap: a Debug Adapter Protocol server for BASIC programs.  An editor
// starts it and speaks the protocol over its standard input and output.
#include <unistd.h>

#include "protocol.h"
#include "session.h"

int main()
{
    dapchannel channel(STDIN_FILENO, STDOUT_FILENO);
    dapsession session(channel);
    session.serve();
    return 0;
}
