# Writes OUTPUT, a C++ source holding the text of every example site file, in order: the
# files a user copies are read by the loader as any file of theirs is.
#   cmake -DSITES_DIR=... -DSITES=a,b -DOUTPUT=... -P embed_examples.cmake
string(REPLACE "," ";" SITES "${SITES}")
set(body "// Generated from sites/examples/*.toml by cmake/embed_examples.cmake; do not edit.\n")
string(APPEND body "#include \"sites/builtin_sites.h\"\n\nnamespace shuhai {\n\n")
string(APPEND body "const std::vector<ExampleSiteFile>& ExampleSiteFiles()\n{\n")
string(APPEND body "    static const std::vector<ExampleSiteFile> files = {\n")
foreach(site IN LISTS SITES)
  file(READ "${SITES_DIR}/${site}.toml" text)
  string(FIND "${text}" ")shuhai_site\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${site}.toml holds the raw-string delimiter")
  endif()
  string(APPEND body "        { \"sites/examples/${site}.toml\", R\"shuhai_site(${text})shuhai_site\" },\n")
endforeach()
string(APPEND body "    };\n    return files;\n}\n\n} // namespace shuhai\n")
file(WRITE "${OUTPUT}.tmp" "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
