/*
 * The /init of the booted device's image. It mounts proc, sysfs and
 * devtmpfs, mounts each module image IMAGES/NAME.squashfs read-only over a
 * loop device at FIRMWARE/NAME, makes FIRMWARE visible in every userland root
 * under ROOTS, runs the checks of the list it is given, prints one result line
 * per check and a summary, and powers the machine off.
 *
 * The kernel hands the words after "--" on its command line to init, so each
 * boot names its list, and may give each check's time limit in seconds:
 * -append "console=ttyS0 panic=-1 -- /checks/LIST [SECONDS]".
 * A list holds one check a line, words separated by blanks:
 *   EXPECT NAME ROOT PROGRAM [ARGUMENT...]
 * EXPECT "pass": PROGRAM exits 0. "fail": PROGRAM exits with another status
 * (a module the loader refuses). "crash": PROGRAM is killed by SIGSEGV (a
 * module that crashes the loader). A program killed by any other signal, or
 * by SIGSEGV where it is to pass or fail, one that cannot be started and one
 * that outlasts the time limit fail whatever is expected.
 * PROGRAM runs in ROOTS/ROOT as its root directory.
 *
 * Setup that goes wrong is reported and ends the boot without a summary.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/loop.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/reboot.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* The image's layout, which the build passes in. */
static const char images_dir[] = IMAGES_DIR;
static const char firmware_dir[] = FIRMWARE_DIR;
static const char roots_dir[] = ROOTS_DIR;
static const char image_suffix[] = ".squashfs";
static const char console[] = "/dev/console";

enum {
    default_time_limit_s = 30,
    poll_interval_ms = 10,
    max_words = 16,
};

static long time_limit_s = default_time_limit_s;

static int report_errno(const char *what, const char *path)
{
    printf("init: cannot %s %s: %s\n", what, path, strerror(errno));
    return -1;
}

static int make_dir(const char *path)
{
    if (mkdir(path, 0755) != 0 && errno != EEXIST)
        return report_errno("make", path);
    return 0;
}

static int mount_at(const char *source, const char *dir, const char *type, unsigned long flags)
{
    if (make_dir(dir) != 0)
        return -1;
    if (mount(source, dir, type, flags, NULL) != 0)
        return report_errno("mount on", dir);
    return 0;
}

/*
 * The image holds no device nodes (it is made without root's rights), so init
 * starts without a console and opens it once devtmpfs is mounted.
 */
static int mount_kernel_filesystems(void)
{
    int fd;
    if (mount_at("proc", "/proc", "proc", 0) != 0 || mount_at("sysfs", "/sys", "sysfs", 0) != 0 ||
        mount_at("devtmpfs", "/dev", "devtmpfs", 0) != 0)
        return -1;
    fd = open(console, O_RDWR);
    if (fd < 0)
        return report_errno("open", console);
    dup2(fd, 0), dup2(fd, 1), dup2(fd, 2);
    if (fd > 2)
        close(fd);
    setvbuf(stdout, NULL, _IOLBF, 0);
    return 0;
}

/* An image file attached to a free loop device, mounted read-only at dir. */
static int mount_image(const char *image, const char *dir)
{
    char device[32];
    int control, number, loop, file, status = -1;

    control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    if (control < 0)
        return report_errno("open", "/dev/loop-control");
    number = ioctl(control, LOOP_CTL_GET_FREE);
    close(control);
    if (number < 0)
        return report_errno("find a free loop device for", image);
    snprintf(device, sizeof device, "/dev/loop%d", number);
    file = open(image, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return report_errno("open", image);
    loop = open(device, O_RDONLY | O_CLOEXEC);
    if (loop < 0)
        report_errno("open", device);
    else if (ioctl(loop, LOOP_SET_FD, file) != 0)
        report_errno("attach to a loop device:", image);
    else
        status = mount_at(device, dir, "squashfs", MS_RDONLY);
    if (loop >= 0)
        close(loop);
    close(file);
    if (status == 0)
        printf("init: %s mounted on %s over %s\n", image, dir, device);
    return status;
}

static int has_suffix(const char *name, const char *suffix)
{
    size_t length = strlen(name), suffix_length = strlen(suffix);
    return length > suffix_length && strcmp(name + length - suffix_length, suffix) == 0;
}

/* Each IMAGES/NAME.squashfs at FIRMWARE/NAME. */
static int mount_images(void)
{
    char image[PATH_MAX], dir[PATH_MAX];
    struct dirent *entry;
    int status = 0;
    DIR *images = opendir(images_dir);
    if (images == NULL)
        return report_errno("read", images_dir);
    if (make_dir(firmware_dir) != 0)
        status = -1;
    while (status == 0 && (entry = readdir(images)) != NULL) {
        if (!has_suffix(entry->d_name, image_suffix))
            continue;
        snprintf(image, sizeof image, "%s/%s", images_dir, entry->d_name);
        snprintf(dir, sizeof dir, "%s/%.*s", firmware_dir,
                 (int)(strlen(entry->d_name) - strlen(image_suffix)), entry->d_name);
        status = mount_image(image, dir);
    }
    closedir(images);
    return status;
}

/* FIRMWARE, with the images mounted in it, at the same path in every root. */
static int share_firmware(void)
{
    char dir[PATH_MAX];
    struct dirent *entry;
    int status = 0;
    DIR *roots = opendir(roots_dir);
    if (roots == NULL)
        return report_errno("read", roots_dir);
    while (status == 0 && (entry = readdir(roots)) != NULL) {
        if (entry->d_name[0] == '.')
            continue;
        snprintf(dir, sizeof dir, "%s/%s%s", roots_dir, entry->d_name, firmware_dir);
        status = mount_at(firmware_dir, dir, NULL, MS_BIND | MS_REC);
    }
    closedir(roots);
    return status;
}

static long elapsed_ms(const struct timespec *since)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - since->tv_sec) * 1000 + (now.tv_nsec - since->tv_nsec) / 1000000;
}

/*
 * Runs argv[0] in root; its wait status, or -1 when it could not be started
 * (the child reports its errno through a pipe that a successful exec closes)
 * or outlasted the time limit.
 */
static int run_in_root(const char *root, char **argv, char *outcome, size_t size)
{
    static const struct timespec interval = {0, poll_interval_ms * 1000000L};
    struct timespec start;
    int report[2], child_errno = 0, status;
    pid_t pid, done;

    if (pipe2(report, O_CLOEXEC) != 0)
        return snprintf(outcome, size, "no pipe: %s", strerror(errno)), -1;
    pid = fork();
    if (pid == 0) {
        close(report[0]);
        if (chroot(root) == 0 && chdir("/") == 0)
            execv(argv[0], argv);
        child_errno = errno;
        ssize_t written = write(report[1], &child_errno, sizeof child_errno);
        (void)written;
        _exit(127);
    }
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return snprintf(outcome, size, "no process: %s", strerror(errno)), -1;
    }
    if (read(report[0], &child_errno, sizeof child_errno) != sizeof child_errno)
        child_errno = 0;
    close(report[0]);

    clock_gettime(CLOCK_MONOTONIC, &start);
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && elapsed_ms(&start) < time_limit_s * 1000)
        nanosleep(&interval, NULL);
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return snprintf(outcome, size, "still running after %ld s, killed", time_limit_s), -1;
    }
    if (child_errno != 0)
        return snprintf(outcome, size, "not started: %s", strerror(child_errno)), -1;
    if (WIFSIGNALED(status))
        snprintf(outcome, size, "killed by signal %d", WTERMSIG(status));
    else
        snprintf(outcome, size, "exit %d", WEXITSTATUS(status));
    return status;
}

static int exited_zero(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

static int exited_nonzero(int status)
{
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
}

static int crashed(int status)
{
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV;
}

/* What EXPECT asks of a wait status, and how a line says what it asked. */
struct expectation {
    const char *word;
    int (*holds)(int status);
    const char *unmet;
};

static const struct expectation *find_expectation(const char *word)
{
    static const struct expectation expectations[] = {
        {"pass", exited_zero, ", expected exit 0"},
        {"fail", exited_nonzero, ", expected an exit other than 0"},
        {"crash", crashed, ", expected SIGSEGV"},
    };
    for (size_t i = 0; i < sizeof expectations / sizeof expectations[0]; i++)
        if (strcmp(word, expectations[i].word) == 0)
            return &expectations[i];
    return NULL;
}

/* One line of the list: 1 passed, 0 failed, -1 not a check. */
static int run_check(char *line)
{
    char *words[max_words + 1], *save = NULL, root[PATH_MAX], outcome[96];
    int count = 0, status, passed;
    const struct expectation *expectation;

    for (char *word = strtok_r(line, " \t\n", &save); word != NULL && count < max_words;
         word = strtok_r(NULL, " \t\n", &save))
        words[count++] = word;
    if (count == 0 || words[0][0] == '#')
        return -1;
    expectation = find_expectation(words[0]);
    if (count < 4 || expectation == NULL) {
        printf("init: FAIL %s (not a check: EXPECT NAME ROOT PROGRAM [ARGUMENT...])\n", words[0]);
        return 0;
    }
    words[count] = NULL;

    printf("init: run %s:", words[1]);
    for (int i = 3; i < count; i++)
        printf(" %s", words[i]);
    printf("\n");
    snprintf(root, sizeof root, "%s/%s", roots_dir, words[2]);
    status = run_in_root(root, words + 3, outcome, sizeof outcome);
    passed = status != -1 && expectation->holds(status);
    printf("init: %s %s (%s%s)\n", passed ? "pass" : "FAIL", words[1], outcome,
           passed || status == -1 ? "" : expectation->unmet);
    return passed;
}

static void print_system(void)
{
    char line[128], *model = NULL;
    struct utsname system;
    FILE *cpuinfo = fopen("/proc/cpuinfo", "r");
    while (cpuinfo != NULL && model == NULL && fgets(line, sizeof line, cpuinfo) != NULL)
        if (strncmp(line, "cpu model", 9) == 0 && (model = strchr(line, ':')) != NULL)
            model += strspn(model, ": \t"), model[strcspn(model, "\n")] = '\0';
    if (cpuinfo != NULL)
        fclose(cpuinfo);
    uname(&system);
    printf("init: kernel %s, page size %ld bytes, cpu %s\n", system.release, sysconf(_SC_PAGESIZE),
           model != NULL ? model : "unknown");
}

static int run_checks(const char *list)
{
    char line[512];
    int checks = 0, passed = 0, result;
    FILE *file = fopen(list, "r");
    if (file == NULL)
        return report_errno("read", list);
    while (fgets(line, sizeof line, file) != NULL) {
        if ((result = run_check(line)) < 0)
            continue;
        checks++;
        passed += result;
    }
    fclose(file);
    printf("init: %d checks: %d passed, %d failed\n", checks, passed, checks - passed);
    return 0;
}

int main(int argc, char **argv)
{
    if (mount_kernel_filesystems() == 0) {
        print_system();
        if (argc == 3)
            time_limit_s = strtol(argv[2], NULL, 10);
        if ((argc != 2 && argc != 3) || time_limit_s <= 0)
            printf("init: no list of checks: the kernel's command line ends with -- LIST [SECONDS]\n");
        else if (mount_images() == 0 && share_firmware() == 0)
            run_checks(argv[1]);
    }
    sync();
    reboot(RB_POWER_OFF);
    report_errno("power off", "the machine");
    for (;;)
        pause();
}
