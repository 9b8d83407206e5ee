/*
 * Sieves the primes up to 8191, counting 1028 each repetition.
 */
#include <stdio.h>
static volatile int f[8192];
int main(void) {
    volatile int reps = @R@;
    int c = 0;
    for (int r = 1; r <= reps; r++) {
        c = 0;
        for (int i = 1; i <= 8191; i++) f[i] = 1;
        /* A flag still 1 here has no smaller divisor, so i is prime. */
        for (int i = 2; i <= 8191; i++)
            if (f[i] == 1) { c++; for (int k = i + i; k <= 8191; k += i) f[k] = 0; }
    }
    printf("%d\n", c);
    return 0;
}
