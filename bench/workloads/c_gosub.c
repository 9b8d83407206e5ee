/*
 * Makes 1000 calls per repetition, kept real by noinline, each adding 2 to c.
 */
#include <stdio.h>
static volatile int c;
__attribute__((noinline)) static void addtwo(void) { c = c + 2; }
int main(void) {
    volatile int reps = @R@;
    for (int r = 1; r <= reps; r++) { c = 0; for (int i = 1; i <= 1000; i++) addtwo(); }
    printf("%d\n", c);
    return 0;
}
