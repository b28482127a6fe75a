/* The web build's table of libxmp's module loaders, in place of the library's own: only the
 * loaders of the formats the player accepts (the MOD family), in the order the full table has
 * them, so a file is read by the same loader as on the desktop and the page stays small. */
#include "format.h"

extern const struct format_loader libxmp_loader_mod;
extern const struct format_loader libxmp_loader_flt;

const struct format_loader* const format_loaders[NUM_FORMATS + 2] = {
    &libxmp_loader_mod,
    &libxmp_loader_flt,
    NULL,
};

static const char* format_names[3] = {NULL};

const char* const* format_list(void) {
    if (format_names[0] == NULL) {
        format_names[0] = libxmp_loader_mod.name;
        format_names[1] = libxmp_loader_flt.name;
    }
    return format_names;
}
