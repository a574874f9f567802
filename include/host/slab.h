/* Host-owned string memory. */
#ifndef HOST_SLAB_H
#define HOST_SLAB_H

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Copy the NUL-terminated `text` into host memory, tagged with the caller's
 * `file` and `line`. Returns the copy, owned by whoever receives it and
 * released with slab_cbcontext_free, or NULL when no memory is left.
 */
char *slab_dstrdup(const char *text, const char *file, int line);

/*
 * Release `pointer`, a copy made by slab_dstrdup, tagged with the caller's
 * `file` and `line`. What NULL or a foreign pointer does is the host's
 * business. Returns the host's status.
 */
int slab_cbcontext_free(void *pointer, const char *file, int line);

#ifdef __cplusplus
}
#endif

#endif
