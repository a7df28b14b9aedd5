// The TOML parser's implementation, compiled once here instead of in every file that
// includes its header: each of those would otherwise build the whole parser again.
#define TOML_IMPLEMENTATION
#include <toml++/toml.h>
