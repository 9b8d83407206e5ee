// The heap as the memory audit sees it: the global allocation functions of
// the audit executable are replaced, and every block allocated while an
// interpreter's account is in force is counted as the library would charge
// it, until it is freed.
#ifndef YB_AUDIT_ALLOC_H
#define YB_AUDIT_ALLOC_H

// Bytes of counted blocks alive now.
long long auditlivebytes();

#endif
