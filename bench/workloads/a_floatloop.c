/*
 * Sums i * 0.5f for 1 to 1000 each repetition, reaching 250250.
 */
#include <stdio.h>
int main(void) {
    volatile int reps = @R@;
    float s = 0;
    for (int j = 1; j <= reps; j++) { s = 0; for (int i = 1; i <= 1000; i++) s = s + i * 0.5f; }
    printf("%g\n", s);
    return 0;
}
