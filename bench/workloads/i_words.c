#include <stdio.h>
#include <string.h>
/* (i) words: a text of forty lines, each joined from words of a list of
   twenty; every word is counted in a table of the distinct words, looked
   up one by one, then the table is sorted by its words.  yb15's BASIC has
   no function that cuts a string into pieces, so the text is made and
   counted a word at a time, here too.  Each word of the list is above the
   one before it letter by letter (yb15 compares strings element by
   element). */
static const char* v[20] = {"adb", "bec", "cfd", "dge", "ehf", "figk", "gjhl", "hkim", "iljn", "jmko",
                            "knlpm", "lomqn", "mpnro", "nqosp", "orptq", "psqurv", "qtrvsw", "ruswtx", "svtxuy", "twuyvz"};
static char t[21][8], x[64];
static int n[21];
int main(void) {
    volatile int reps = @R@;
    int c = 0;
    for (int r = 1; r <= reps; r++) {
        c = 0;
        int d = 0;
        for (int l = 1; l <= 40; l++) {
            /* line l has four to eight words */
            x[0] = 0;
            for (int j = 1; j <= 4 + l % 5; j++) {
                const char* w = v[(l * 7 + j * 11 + l * j) % 20];
                if (j > 1) strcat(x, " ");
                strcat(x, w);
                /* look the word up; one not in the table yet goes at its end */
                int p = 1;
                while (p <= d && strcmp(t[p], w) != 0) p++;
                if (p > d) { d = p; strcpy(t[p], w); n[p] = 0; }
                n[p]++;
            }
            c += (int)strlen(x);
        }
        /* insertion sort of the table by its words, the counts moving along */
        for (int i = 2; i <= d; i++) {
            char w[8];
            strcpy(w, t[i]);
            int k = n[i], j = i - 1;
            while (j >= 1 && strcmp(t[j], w) > 0) {
                strcpy(t[j + 1], t[j]); n[j + 1] = n[j]; j--;
            }
            strcpy(t[j + 1], w); n[j + 1] = k;
        }
        for (int i = 1; i <= d; i++) c += i * n[i] + (int)strlen(t[i]);
    }
    printf("%d\n", c);
    return 0;
}
