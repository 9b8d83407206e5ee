// Library-wide limits and the lexer's character vocabulary.
#ifndef YB_CONST_H
#define YB_CONST_H

// Lexeme buffer size and bound of every copy made from a terminated text.
const unsigned yb_maxlengthstring = 4096;
// Argument slots of a call (at most 63 arguments are accepted).
const unsigned yb_maxnumpar = 64;
const unsigned yb_maxarraydimention = 20;
const unsigned yb_maxnumoperator = 25;
const unsigned yb_timedatasize = 100;
const unsigned yb_hashlength = 111;
const unsigned yb_starthashvalue = 1;

// Resource bounds of the library; each raises its own error code.
// Nesting of parentheses, unary operators, calls and index lists.
const unsigned yb_maxexprdepth = 200;
// Characters of a string value (concatenation beyond it fails).
const unsigned yb_maxstringvalue = 1048575;
// Entries of the GOSUB return stack.
const unsigned yb_maxgosubdepth = 65536;
// Elements of one array (the element count as computed modulo 2^32).
const unsigned yb_maxarrayelements = 4194304;
// File channels open at one time.
const unsigned yb_maxchannels = 256;

const char yb_const_sharp = '#';
const char yb_const_at = '@';
const char yb_const_equ = '=';
const char yb_const_cr = 13;
const char yb_const_lf = 10;
const char yb_const_asterisk = '*';
const char yb_const_slash = '/';
const char yb_const_plus = '+';
const char yb_const_minus = '-';
const char yb_const_pow = '^';
const char yb_const_lp = '(';
const char yb_const_rp = ')';
const char yb_const_sc = ';';
const char yb_const_comma = ',';
const char yb_const_lp1 = '<';
const char yb_const_rp1 = '>';
const char yb_const_quotes = '"';
const char yb_const_quotes1 = '\'';
const char yb_const_point = '.';
const char yb_const_0 = '0';
const char yb_const_1 = '1';
const char yb_const_2 = '2';
const char yb_const_3 = '3';
const char yb_const_4 = '4';
const char yb_const_5 = '5';
const char yb_const_6 = '6';
const char yb_const_7 = '7';
const char yb_const_8 = '8';
const char yb_const_9 = '9';
const char yb_const_a = 'a';
const char yb_const_b = 'b';
const char yb_const_c = 'c';
const char yb_const_d = 'd';
const char yb_const_e = 'e';
const char yb_const_f = 'f';
const char yb_const_A = 'A';
const char yb_const_B = 'B';
const char yb_const_C = 'C';
const char yb_const_D = 'D';
const char yb_const_E = 'E';
const char yb_const_F = 'F';
const char yb_const_space = ' ';
const char yb_const_tab = 9;
const char yb_const_ff = 12;
const char yb_const_hex = 'x';
const char yb_const_HEX = 'X';
const char yb_const_underscore = '_';
const char yb_const_strlabel = '$';
const char yb_const_intlabel = '%';
const char yb_const_endstring = 0;

#endif
