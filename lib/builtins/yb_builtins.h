// The built-in function library.
#ifndef YB_BUILTINS_H
#define YB_BUILTINS_H

#include "../lexer/yb_par.h"

#define YB_BUILTIN_ARGS                                                                                   \
    yb_ybasic *basic, const char *texts, const unsigned *floatpos, const unsigned *intpos,               \
        const unsigned *strpos, const float *floatval, const int *intval, const char *strval

float yb_fun_rnd(YB_BUILTIN_ARGS);
float yb_fun_abs(YB_BUILTIN_ARGS);
float yb_fun_sin(YB_BUILTIN_ARGS);
float yb_fun_cos(YB_BUILTIN_ARGS);
float yb_fun_atn(YB_BUILTIN_ARGS);
float yb_fun_sqr(YB_BUILTIN_ARGS);
float yb_fun_exp(YB_BUILTIN_ARGS);
float yb_fun_log(YB_BUILTIN_ARGS);
float yb_fun_log10(YB_BUILTIN_ARGS);
int yb_fun_int(YB_BUILTIN_ARGS);
int yb_fun_sgn(YB_BUILTIN_ARGS);
int yb_fun_len(YB_BUILTIN_ARGS);
char* yb_fun_dat(YB_BUILTIN_ARGS);
char* yb_fun_clk(YB_BUILTIN_ARGS);
char* yb_fun_digit2str(YB_BUILTIN_ARGS);
float str2flo(YB_BUILTIN_ARGS);
int str2int(YB_BUILTIN_ARGS);
char* yb_fun_digit2hexstr(YB_BUILTIN_ARGS);

#undef YB_BUILTIN_ARGS

class yb_userfun;

// Whether the function is one of the library's built-ins that only compute
// from their arguments (not RND, DAT$ or CLK$, and not a host function or
// one that replaced a built-in): calling it changes nothing.
bool yb_ispurebuiltin(const yb_userfun* fun);

// Registers the 18 built-ins in their fixed order.
void yb_registerbuiltins(yb_ybasic* basic);

#endif
