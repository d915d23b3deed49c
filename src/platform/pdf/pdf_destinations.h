#pragma once
// Where the outline items, links and named destinations of a document
// lead: the page a destination opens, and the named destinations kept in
// the catalog (the name tree under /Names and the older /Dests dictionary).

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <string>

namespace pdf
{

class NamedDestinations
{
public:
    explicit NamedDestinations(QPDF &pdf);

    const std::map<std::string, QPDFObjectHandle> &all() const { return fNames; }
    bool has(const std::string &name) const { return fNames.count(name) > 0; }
    void remove(const std::string &name);
    // Adds a destination to the name tree, which is created when missing.
    void add(const std::string &name, QPDFObjectHandle destination);

    // The page a destination opens: an explicit one ([page /XYZ ...]), a
    // name looked up here, or a dictionary with /D. Null when none.
    QPDFObjectHandle pageOf(QPDFObjectHandle destination) const;

private:
    QPDF &fPdf;
    std::map<std::string, QPDFObjectHandle> fNames;
};

// The destination an outline item, link annotation or open action leads
// to: its /Dest, or the /D of its go-to action; an explicit destination
// array is its own. Null for anything else (a web link, a script).
QPDFObjectHandle targetOf(QPDFObjectHandle item);

// The name of a destination given by name (a name or a string); empty for
// an explicit destination.
std::string destinationName(QPDFObjectHandle destination);

} // namespace pdf
