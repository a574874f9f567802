/*
 * A program for init's own checks, which ends as its arguments say:
 *   exit N     exits with status N
 *   signal N   is killed by signal N
 *   hang       never ends
 */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc == 3 && strcmp(argv[1], "exit") == 0)
        return atoi(argv[2]);
    if (argc == 3 && strcmp(argv[1], "signal") == 0) {
        signal(atoi(argv[2]), SIG_DFL);
        raise(atoi(argv[2]));
    } else if (argc == 2 && strcmp(argv[1], "hang") == 0) {
        for (;;)
            pause();
    }
    fprintf(stderr, "usage: %s exit N | signal N | hang\n", argv[0]);
    return 2;
}
