/*
 * Fills and then sums a vector and a matrix each repetition: 500500 + 127500 = 628000.
 */
#include <stdio.h>
/* Loops count from 1, so index 0 stays unused. */
static volatile int a[1001], b[51][51];
int main(void) {
    volatile int reps = @R@;
    int s = 0;
    for (int r = 1; r <= reps; r++) {
        s = 0;
        for (int i = 1; i <= 1000; i++) a[i] = i;
        for (int i = 1; i <= 50; i++) for (int j = 1; j <= 50; j++) b[i][j] = i + j;
        for (int i = 1; i <= 1000; i++) s += a[i];
        for (int i = 1; i <= 50; i++) for (int j = 1; j <= 50; j++) s += b[i][j];
    }
    printf("%d\n", s);
    return 0;
}
