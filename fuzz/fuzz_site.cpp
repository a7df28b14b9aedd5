// The site key of one parse target, given when the target is built.
#ifndef SHUHAI_FUZZ_SITE
#error "SHUHAI_FUZZ_SITE names the site whose parser this target runs"
#endif

extern const char kFuzzSite[] = SHUHAI_FUZZ_SITE;
