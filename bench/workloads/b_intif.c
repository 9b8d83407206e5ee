/*
 * Adds 1 for multiples of 3 and 2 otherwise up to 3000, reaching 5000.
 */
#include <stdio.h>
int main(void) {
    volatile int reps = @R@;
    int c = 0;
    for (int r = 1; r <= reps; r++) {
        c = 0;
        for (volatile int i = 1; i <= 3000; i++) { if (i - (i / 3) * 3 == 0) c = c + 1; else c = c + 2; }
    }
    printf("%d\n", c);
    return 0;
}
