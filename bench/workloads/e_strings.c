/*
 * Grows a heap string by ten letters a hundred times, duplicating and comparing it at each step.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
int main(void) {
    volatile int reps = @R@;
    int c = 0;
    for (int r = 1; r <= reps; r++) {
        c = 0;
        char* s = calloc(1, 1);
        for (int i = 1; i <= 100; i++) {
            size_t n = strlen(s);
            /* The 11 covers ten letters and the terminator, which the second memcpy brings along. */
            char* t = malloc(n + 11);
            memcpy(t, s, n); memcpy(t + n, "abcdefghij", 11);
            free(s); s = t;
            char* u = strdup(s);
            if (strcmp(u, s) == 0) c += (int)strlen(u);
            free(u);
        }
        free(s);
    }
    printf("%d\n", c);
    return 0;
}
