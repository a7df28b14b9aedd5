// libxml2 opened on the first HTML page or selector rather than at start-up: the libxml2
// functions the program calls, each handing its call on to the library loaded then. A
// run that reads no HTML page kind thus never loads libxml2 nor ICU under it.
#include <libxml/HTMLparser.h>
#include <libxml/uri.h>
#include <libxml/xpath.h>

#include "scan/shared_library.h"

namespace {

// Every libxml2 function the program calls; a new call needs its line here.
#define SHUHAI_XML_FUNCTIONS(F)                                                                                        \
    F(xmlInitParser)                                                                                                   \
    F(htmlReadMemory)                                                                                                  \
    F(htmlEntityLookup)                                                                                                \
    F(xmlFreeDoc)                                                                                                      \
    F(xmlNodeGetContent)                                                                                               \
    F(xmlGetProp)                                                                                                      \
    F(xmlBuildURI)                                                                                                     \
    F(xmlXPathCompile)                                                                                                 \
    F(xmlXPathFreeCompExpr)                                                                                            \
    F(xmlXPathNewContext)                                                                                              \
    F(xmlXPathFreeContext)                                                                                             \
    F(xmlXPathCompiledEval)                                                                                            \
    F(xmlXPathFreeObject)

SHUHAI_LIBRARY_TABLE(XmlFunctions, SHUHAI_XML_FUNCTIONS);

// The library's deallocator, a variable of libxml2 rather than a function.
xmlFreeFunc* libraryFree = nullptr;

// The library's functions, or nullptr when libxml2 cannot be opened; then nothing is
// parsed and no selector compiles.
SHUHAI_LIBRARY_LOADER(Xml, XmlFunctions, "libxml2.so.2", SHUHAI_XML_FUNCTIONS, [](void* library) {
    libraryFree = reinterpret_cast<xmlFreeFunc*>(::dlsym(library, "xmlFree"));
    return libraryFree != nullptr;
})

// Only memory that the loaded library handed out reaches xmlFree.
void FreeWithLibrary(void* memory)
{
    if (Xml())
        (*libraryFree)(memory);
}

} // namespace

xmlFreeFunc xmlFree = FreeWithLibrary;

void xmlInitParser()
{
    if (const XmlFunctions* xml = Xml())
        xml->xmlInitParser();
}

htmlDocPtr htmlReadMemory(const char* buffer, int size, const char* url, const char* encoding, int options)
{
    const XmlFunctions* xml = Xml();
    return xml ? xml->htmlReadMemory(buffer, size, url, encoding, options) : nullptr;
}

const htmlEntityDesc* htmlEntityLookup(const xmlChar* name)
{
    const XmlFunctions* xml = Xml();
    return xml ? xml->htmlEntityLookup(name) : nullptr;
}

void xmlFreeDoc(xmlDocPtr doc)
{
    if (const XmlFunctions* xml = Xml())
        xml->xmlFreeDoc(doc);
}

xmlChar* xmlNodeGetContent(const xmlNode* node)
{
    const XmlFunctions* xml = Xml();
    return xml ? xml->xmlNodeGetContent(node) : nullptr;
}

xmlChar* xmlGetProp(const xmlNode* node, const xmlChar* name)
{
    const XmlFunctions* xml = Xml();
    return xml ? xml->xmlGetProp(node, name) : nullptr;
}

xmlChar* xmlBuildURI(const xmlChar* uri, const xmlChar* base)
{
    const XmlFunctions* xml = Xml();
    return xml ? xml->xmlBuildURI(uri, base) : nullptr;
}

xmlXPathCompExprPtr xmlXPathCompile(const xmlChar* expression)
{
    const XmlFunctions* xml = Xml();
    return xml ? xml->xmlXPathCompile(expression) : nullptr;
}

void xmlXPathFreeCompExpr(xmlXPathCompExprPtr expression)
{
    if (const XmlFunctions* xml = Xml())
        xml->xmlXPathFreeCompExpr(expression);
}

xmlXPathContextPtr xmlXPathNewContext(xmlDocPtr doc)
{
    const XmlFunctions* xml = Xml();
    return xml ? xml->xmlXPathNewContext(doc) : nullptr;
}

void xmlXPathFreeContext(xmlXPathContextPtr context)
{
    if (const XmlFunctions* xml = Xml())
        xml->xmlXPathFreeContext(context);
}

xmlXPathObjectPtr xmlXPathCompiledEval(xmlXPathCompExprPtr expression, xmlXPathContextPtr context)
{
    const XmlFunctions* xml = Xml();
    return xml ? xml->xmlXPathCompiledEval(expression, context) : nullptr;
}

void xmlXPathFreeObject(xmlXPathObjectPtr object)
{
    if (const XmlFunctions* xml = Xml())
        xml->xmlXPathFreeObject(object);
}
