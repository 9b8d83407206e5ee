#include <stdio.h>
#include <stdlib.h>
#include <string.h>
/* (g) a report generator: ten small functions format numbers as text, pad
   and join them into report lines, read them back and total them up */
static int c, t, n, g, i, q, w;
static float s, p, a, v;
static char ncode[32], qtext[32], ptext[32], mtext[32], ttext[64], line[256], x[256];

/* start the report: clear the totals */
__attribute__((noinline)) static void start(void) { s = 0; t = 0; n = 0; g = 0; }

/* page header: a title with the page number, the column names and a rule */
__attribute__((noinline)) static void header(void) {
    g = g + 1;
    snprintf(x, sizeof x, "Sales report, page %d", g);
    c += (int)strlen(x);
    strcpy(x, "Item         Qty    Price      Amount  Key");
    c += (int)strlen(x);
    x[0] = 0;
    for (int k = 1; k <= 42; k++) strcat(x, "-");
    c += (int)strlen(x);
}

/* order data of item i: quantity and unit price */
__attribute__((noinline)) static void orderdata(void) {
    q = i * 7 % 13 + 1;
    p = i * 37 % 400 / 4.0f + 0.25f;
}

/* item code: a letter, a dash and the item number in four digits */
__attribute__((noinline)) static void itemcode(void) { snprintf(ncode, sizeof ncode, "A-%04d", i); }

/* pad ttext with blanks on the left to w characters */
__attribute__((noinline)) static void pad(void) {
    char tmp[64];
    snprintf(tmp, sizeof tmp, "%*s", w, ttext);
    strcpy(ttext, tmp);
}

/* money text of the amount v: units, a point and two digits of cents */
__attribute__((noinline)) static void money(void) {
    int units = (int)v;
    int cents = (int)((v - units) * 100);
    snprintf(mtext, sizeof mtext, "%d.%02d", units, cents);
}

/* format one row: code, quantity, unit price, amount and a hexadecimal key */
__attribute__((noinline)) static void row(void) {
    a = q * p;
    strcpy(line, ncode);
    snprintf(ttext, sizeof ttext, "%d", q); w = 6; pad();
    strcpy(qtext, ttext);
    strcat(line, ttext);
    snprintf(ttext, sizeof ttext, "%g", p); w = 9; pad();
    strcpy(ptext, ttext);
    strcat(line, ttext);
    v = a; money();
    strcpy(ttext, mtext); w = 12; pad();
    strcat(line, ttext);
    snprintf(x, sizeof x, "  0x%x", (unsigned)(i * 4099));
    strcat(line, x);
    c += (int)strlen(line);
}

/* read the numbers of the row back from its texts and check them */
__attribute__((noinline)) static void readback(void) {
    c += (int)strtol(qtext, NULL, 10);
    if (strtof(ptext, NULL) == p) c = c + 1;
    if (strtof(mtext, NULL) == a) c = c + 1;
    c += (int)strtol(mtext, NULL, 10);
}

/* add the row to the running totals */
__attribute__((noinline)) static void totals(void) { s = s + a; t = t + q; n = n + 1; }

/* subtotal line after every ten rows */
__attribute__((noinline)) static void subtotal(void) {
    v = s; money();
    strcpy(ttext, mtext); w = 14; pad();
    snprintf(x, sizeof x, "Subtotal of %d rows%s", n, ttext);
    c += (int)strlen(x);
}

/* grand total: amount, pieces, pieces per row and a check key */
__attribute__((noinline)) static void grandtotal(void) {
    char num[32];
    v = s; money();
    snprintf(x, sizeof x, "Total %s for %d pieces, %d a row", mtext, t, t / n);
    snprintf(num, sizeof num, "%d", t);
    c += (int)strlen(x) + (int)strtol(mtext, NULL, 10) + (int)strtol(num, NULL, 10);
    snprintf(x, sizeof x, "Check 0x%x", (unsigned)c);
    c += (int)strlen(x);
}

int main(void) {
    volatile int reps = @R@;
    for (int r = 1; r <= reps; r++) {
        c = 0;
        start();
        for (i = 1; i <= 40; i++) {
            if (i % 20 == 1) header();
            orderdata();
            itemcode();
            row();
            readback();
            totals();
            if (i % 10 == 0) subtotal();
        }
        grandtotal();
    }
    printf("%d\n", c);
    return 0;
}
