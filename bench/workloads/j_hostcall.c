#include <stdio.h>
/* (j) host calls: the inner loop calls a function of the host a thousand
   times and adds up its results.  A C program has no host: here the
   function is one of the program's own that the compiler must not inline
   (noinline), so that each call stays a call.  mix(a, b) is
   (a * 31 + b) % 1000. */
__attribute__((noinline)) static int mix(int a, int b) { return (a * 31 + b) % 1000; }
int main(void) {
    volatile int reps = @R@;
    int c = 0;
    for (int r = 1; r <= reps; r++) {
        c = 0;
        for (int i = 1; i <= 100; i++)
            for (int k = 1; k <= 10; k++) c = c + mix(i, k);
    }
    printf("%d\n", c);
    return 0;
}
