#include <stdio.h>
/* (h) a game board: generations of a cellular automaton on a 16 by 16
   board inside a border of empty cells; each cell looks at its eight
   neighbours */
static volatile int b[19][19], n[19][19];
int main(void) {
    volatile int reps = @R@;
    int c = 0;
    for (int r = 1; r <= reps; r++) {
        c = 0;
        /* set the board up: a fixed scatter of live cells inside the border */
        for (int i = 1; i <= 18; i++) for (int j = 1; j <= 18; j++) b[i][j] = 0;
        for (int i = 2; i <= 17; i++)
            for (int j = 2; j <= 17; j++) {
                int v = i * 37 + j * 91 + i * j;
                if (v % 7 < 3) b[i][j] = 1; else b[i][j] = 0;
            }
        for (int g = 1; g <= 4; g++) {
            /* the next generation: born with three neighbours, kept with two or three */
            for (int i = 2; i <= 17; i++)
                for (int j = 2; j <= 17; j++) {
                    int k = b[i - 1][j - 1] + b[i - 1][j] + b[i - 1][j + 1] + b[i][j - 1];
                    k = k + b[i][j + 1] + b[i + 1][j - 1] + b[i + 1][j] + b[i + 1][j + 1];
                    int x = 0;
                    if (k == 3) x = 1;
                    if (k == 2) x = b[i][j];
                    n[i][j] = x;
                }
            /* copy it onto the board and count the live cells */
            int l = 0;
            for (int i = 2; i <= 17; i++)
                for (int j = 2; j <= 17; j++) { b[i][j] = n[i][j]; l = l + n[i][j]; }
            c = c + l * g;
        }
        /* weigh the final board by the positions of its live cells */
        for (int i = 2; i <= 17; i++)
            for (int j = 2; j <= 17; j++)
                if (b[i][j] == 1) c = c + i * 18 + j;
    }
    printf("%d\n", c);
    return 0;
}
