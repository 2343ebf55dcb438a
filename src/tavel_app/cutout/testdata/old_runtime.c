/* Exports the runtime's entry point with an old version and no table. */
#include <stddef.h>
#include <stdint.h>

struct ApiBase {
    const void* (*get_api)(uint32_t version);
    const char* (*version)(void);
};

static const void* no_table(uint32_t version) {
    (void)version;
    return NULL;
}

static const char* old_version(void) {
    return "1.20.0";
}

static const struct ApiBase base = {no_table, old_version};

const struct ApiBase* OrtGetApiBase(void) {
    return &base;
}
