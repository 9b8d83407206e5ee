/*
 * Host functions that print the parameters they receive and exercise the interpreter's variables
 * and arrays from inside a call. userfun1 writes values, reads them back and throws
 * example_usererror at the first step that fails. All four share printpar, and between them they
 * show the possible results: a float, an int, a string allocated with new and a string in static
 * storage.
 */
#include "userfun.h"

#include <cstring>
#include <iostream>

// Indexed by the code of an example_usererror, so the order is fixed; the functions below throw
// codes 1 to 10.
const char* const example_usermessage[13] = {
    "End program OK",
    "Error name var in writevar",
    "Error name var in readvar",
    "Not equal read and write var",
    "Error name array in writevar",
    "Error name array in readvar",
    "Not equal read and write element of array",
    "Error ident var",
    "Error ident array",
    "Error size array",
    "Error name var in string writevar",
    "Error name operator in set break before/after mode",
    "stop message",
};

// The code is used directly as the index, so the caller's table must have an entry for it.
void example_usererror::release(std::ostream* os, const char* const* table) const
{
    *os << std::endl << table[code] << std::ends << std::endl << "code error= " << code << std::ends;
}

namespace {

// texts holds count strings one behind another, each closed by its null. With "A" followed by
// "BC", the pointer moves on by 2 to reach "BC".
void printstrings(unsigned count, const char* texts)
{
    for (unsigned k = 0; k < count; ++k) {
        std::cout << std::endl << "---string " << k << " ---> " << texts;
        texts += std::strlen(texts) + 1;
    }
}

// Element 0 of each position array is the number of parameters of that type and the positions
// start at element 1, while the value arrays start at 0. With floatpos = {2, 1, 3} there are two
// floats, at positions 1 and 3, whose values are floatval[0] and floatval[1].
void printpar(const char* texts, const unsigned* floatpos, const unsigned* intpos, const unsigned* strpos,
              const float* floatval, const int* intval, const char* strval)
{
    unsigned nf = floatpos[0], ni = intpos[0], ns = strpos[0];
    std::cout << std::endl << "Number all parameters=" << nf + ni + ns;
    printstrings(nf + ni + ns, texts);
    std::cout << std::endl << "Number flo   parameters=" << nf;
    std::cout << std::endl << "Number int   parameters=" << ni;
    std::cout << std::endl << "Number char* parameters=" << ns;
    for (unsigned k = 0; k < nf; ++k)
        std::cout << std::endl << "descrf(" << k + 1 << ")=" << floatpos[k + 1] << " parf(" << k << ")=" << floatval[k];
    for (unsigned k = 0; k < ni; ++k)
        std::cout << std::endl << "descri(" << k + 1 << ")=" << intpos[k + 1] << " pari(" << k << ")=" << intval[k];
    for (unsigned k = 0; k < ns; ++k)
        std::cout << std::endl << "descrc(" << k + 1 << ")=" << strpos[k + 1];
    // The string values are packed like texts, but there are only as many as string parameters.
    printstrings(ns, strval);
}

} // namespace

float userfun1(yb_ybasic* basic, const char* texts, const unsigned* floatpos, const unsigned* intpos,
               const unsigned* strpos, const float* floatval, const int* intval, const char* strval)
{
    std::cout << std::endl << "Work flo userfun";
    printpar(texts, floatpos, intpos, strpos, floatval, intval, strval);
    // A float constant, so that the exact comparison with the float read back is fair; the double
    // 3.62 would differ from it.
    const float written = 3.62f;
    if (!basic->writevar("VARFORUSERFUN1", written))
        throw example_usererror(1);
    float read = 0;
    if (!basic->readvar("VARFORUSERFUN1", &read))
        throw example_usererror(2);
    if (read != written)
        throw example_usererror(3);
    // Subscripts may be expressions: these name element (2,3,1).
    if (!basic->writevar("ARRAYFORUSERFUN1(1+1,5-2,1)", written))
        throw example_usererror(4);
    // Names element (2,3,1) again as long as USER_FUN2() gives 3, the value userfun2 returns, so
    // the subscript itself depends on a function call.
    if (!basic->readvar("ARRAYFORUSERFUN1(USER_FUN2()-1,3,1)", &read))
        throw example_usererror(5);
    if (read != written)
        throw example_usererror(6);
    if (basic->gettypevar("VARFORUSERFUN1") != isa_float)
        throw example_usererror(7);
    if (basic->gettypearray("ARRAYFORUSERFUN1") != isa_float)
        throw example_usererror(8);
    unsigned count = 0;
    const unsigned* sizes = basic->getarraysize("ARRAYFORUSERFUN1", &count);
    if (!sizes)
        throw example_usererror(9);
    std::cout << std::endl << "size of array:" << count;
    for (unsigned k = 0; k < count; ++k)
        std::cout << std::endl << " dim(" << k << ")=" << sizes[k];
    return 1.123f;
}

int userfun2(yb_ybasic* basic, const char* texts, const unsigned* floatpos, const unsigned* intpos,
             const unsigned* strpos, const float* floatval, const int* intval, const char* strval)
{
    std::cout << std::endl << "Work int userfun";
    // Covers writing a string variable, which userfun1 leaves out.
    if (!basic->writevar("jjj$", "this is string for print syscall"))
        throw example_usererror(10);
    printpar(texts, floatpos, intpos, strpos, floatval, intval, strval);
    return 3;
}

char* userfun3(yb_ybasic* basic, const char* texts, const unsigned* floatpos, const unsigned* intpos,
               const unsigned* strpos, const float* floatval, const int* intval, const char* strval)
{
    std::cout << std::endl << "Work char userfun and delete";
    if (!basic)
        std::cout << std::endl << "error";
    printpar(texts, floatpos, intpos, strpos, floatval, intval, strval);
    const char text[] = "string from userfun3";
    // The caller becomes the owner and has to release the array with delete[]. sizeof counts the
    // closing null, so the copy is a complete string.
    char* result = new char[sizeof text];
    std::memcpy(result, text, sizeof text);
    return result;
}

char* userfun4(yb_ybasic* basic, const char* texts, const unsigned* floatpos, const unsigned* intpos,
               const unsigned* strpos, const float* floatval, const int* intval, const char* strval)
{
    // Static, because the pointer must stay valid after the return; the caller must not delete it,
    // and all calls return the same array.
    static char text[] = "string from userfun4";
    std::cout << std::endl << "Work char userfun without delete";
    if (!basic)
        std::cout << std::endl << "error";
    printpar(texts, floatpos, intpos, strpos, floatval, intval, strval);
    return text;
}
