/*
 * Turns numeric error codes into exceptions and, later, into printed text. Raising a code throws a
 * yb_err that holds just the number; no text is chosen until release is called on the caught
 * object with a stream and a message table. The two-argument release picks a size for that table
 * and passes it to the three-argument one, which does the bounds check and the writing. The
 * message table is constant and indexed directly by code, so its order is part of the contract
 * with the constants in yb_err.h.
 */
#include "yb_err.h"

namespace {
// Shared by each code without a wording of its own, such as 11 and 15; only the number printed
// after the text tells these apart.
const char* const systemerror = "System error. Please contact your dealer";
// Stands in for codes at or past the table size, so it is not an entry of the table.
const char* const unknownerror = "Unknown error";
}

// Position is the code: "Divide by zero" is entry 1 and "Expression or call nested too deeply" is
// entry 83, which is yb_errnesting. Inserting or removing a line shifts the texts of all later
// codes. A new code goes at the end together with a larger yb_errmessagecount; with too few texts
// the last entries would silently be null, while too many do not compile. The extern declaration
// in the header gives this const array external linkage.
const char* const yb_errmessage[yb_errmessagecount] = {
    "End programm OK",
    "Divide by zero",
    "Incompatible operand for this operation",
    "Sintax error",
    "Missing ')'",
    "Missing primary",
    "Too long name or string",
    "Use variable before definition",
    "Missing '='",
    "Error read input stream",
    "Duplicate label in program",
    systemerror,
    "Label not present in GOTO or GOSUB",
    "Missing compare operator in operator IF",
    "Missing keyword THEN in operator IF",
    systemerror,
    "Missing label in GOTO or GOSUB operator (label must be decimal number)",
    "Not GOSUB operator for this RETURN operator",
    "Counter parameter of FOR operator must be variable or array element",
    "Missing keyword TO in operator FOR",
    systemerror,
    systemerror,
    systemerror,
    "Error in parameters built-in function",
    "Missing name array in DIM operator",
    systemerror,
    "Too many array dimension",
    "Missing ',' in DIM operator to separate value",
    systemerror,
    "Size of array is negative or zero",
    systemerror,
    "Size of array is zero",
    "Current index of array too big",
    "Missing keyword FOR in operator OPEN",
    "Missing mode opened file in operator OPEN",
    "Missing keyword 'AS' or 'FILE' or '#' in operator OPEN",
    systemerror,
    systemerror,
    "File not open",
    systemerror,
    systemerror,
    "Too many parameters in call function",
    systemerror,
    systemerror,
    systemerror,
    systemerror,
    systemerror,
    systemerror,
    systemerror,
    systemerror,
    "Unary minus can not use for string type",
    "Compare with zero can not use for string type",
    "Arithmetic operator can not use for string type",
    "Can not compare string and digital type",
    "Error format of float number (is two point in float number)",
    "Error format of hex number",
    "Error format of number (is point and 'x' letter in hex number)",
    "String do not have right quote",
    "Current count dimension of array is not equal that DIM operator",
    "One or many current dimension of array is too big",
    systemerror,
    systemerror,
    systemerror,
    systemerror,
    "Do not clear left in primary (debug error)",
    "Do not clear left in run user function (debug error)",
    "Do not found NEXT operator for FOR operator",
    systemerror,
    systemerror,
    "Parameter of NEXT operator must be variable or array element",
    "Do not found ELSE or ENDIF operator for IF operator",
    "Do not found FOR operator for this NEXT operator",
    "Missing '(' in DIM operator or array",
    "Can not cast float to string",
    "Can not cast int to string",
    "Can not cast string to float",
    "Can not cast string to int",
    "Index of array must not be zero",
    "Do not clear ptr in setptr for savewrapper (debug error)",
    "Array dimension less than zero",
    "Error file name format in OPEN operator",
    "Error wrire to output stream",
    "stop message",
    // Resource bounds of this library.
    "Expression or call nested too deeply",
    "String too long",
    "Too many GOSUB without RETURN",
    "Array has too many elements",
    "Not enough memory",
    "Too many open files",
    "Function returned no text",
    "Interpreter is running a program",
    "Memory limit reached",
    "File access denied",
    "Time limit reached",
    "Statement limit reached",
    "Statement interrupted",
    "Function call not allowed here",
    "Snapshot is truncated",
    "Snapshot is corrupted",
    "Snapshot of another format version",
    "Snapshot of another program",
    "Snapshot holds a size that does not fit",
    "Snapshot needs more memory than the limit allows",
    "Snapshot channel cannot be reopened",
};

// The shipped table is recognised by its address, so a host's copy of it counts as a host table.
void yb_err::release(std::ostream* os, const char* const* table) const
{
    // Only the shipped table has a known size; a host table is trusted to
    // cover every code the library raises.
    if (table == yb_errmessage)
        release(os, table, yb_errmessagecount);
    else
        release(os, table, ~0u);
}

void yb_err::release(std::ostream* os, const char* const* table, unsigned tablesize) const
{
    // With the shipped table, code 103 still reads the last entry and 104 gives the placeholder;
    // the number is printed either way.
    const char* text = code < tablesize ? table[code] : unknownerror;
    *os << std::endl << text << std::ends << std::endl << "code error= " << code << std::ends;
}

// Accepts any number without checking it against the table; one without a text shows up only when
// release prints it.
void yb_errorgeneration(unsigned code)
{
    throw yb_err(code);
}
