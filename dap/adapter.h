// The debug adapter behind "yb15 --dap": the Debug Adapter Protocol on
// standard input and output, until the client disconnects.
#ifndef YBDAP_ADAPTER_H
#define YBDAP_ADAPTER_H

int yb_rundap();

#endif
