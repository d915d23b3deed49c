/*
 * Finds the page that a link, outline item or named destination opens, and mirrors a document's
 * named destinations in a map. The constructor fills the map from both places in the catalog;
 * adding and removing change the PDF objects and the map together, so later lookups agree with the
 * document. An item is followed in steps: its target is taken out, a target given by name becomes
 * a key of the map, and the entry found is followed until a page array turns up.
 */
#include "platform/pdf/pdf_destinations.h"

#include <qpdf/QPDFNameTreeObjectHelper.hh>

namespace pdf
{

namespace
{

QPDFObjectHandle destsTree(QPDF &pdf)
{
    auto names = pdf.getRoot().getKey("/Names");
    return names.isDictionary() ? names.getKey("/Dests") : QPDFObjectHandle::newNull();
}

} // namespace

NamedDestinations::NamedDestinations(QPDF &pdf) : fPdf(pdf)
{
    auto old = pdf.getRoot().getKey("/Dests");
    if (old.isDictionary())
        for (const auto &key : old.getKeys())
            fNames[key.substr(1)] = old.getKey(key);
    auto tree = destsTree(pdf);
    if (tree.isDictionary()) {
        try {
            // Read second, so a name found in both places ends with the tree's value. The false
            // keeps qpdf from repairing the tree during a mere read.
            for (const auto &[name, value] : QPDFNameTreeObjectHelper(tree, pdf, false))
                fNames[name] = value;
        } catch (const std::exception &) {
            // A damaged tree names nothing more.
        }
    }
}

void NamedDestinations::remove(const std::string &name)
{
    if (!fNames.erase(name))
        return;
    // The name may stand in both places; left in one, it would come back when the file is next
    // read.
    auto old = fPdf.getRoot().getKey("/Dests");
    if (old.isDictionary())
        old.removeKey("/" + name);
    auto tree = destsTree(fPdf);
    if (tree.isDictionary()) {
        try {
            QPDFNameTreeObjectHelper(tree, fPdf, false).remove(name);
        } catch (const std::exception &) {
        }
    }
}

void NamedDestinations::add(const std::string &name, QPDFObjectHandle destination)
{
    auto root = fPdf.getRoot();
    if (!root.getKey("/Names").isDictionary())
        root.replaceKey("/Names", QPDFObjectHandle::newDictionary());
    auto names = root.getKey("/Names");
    if (!names.getKey("/Dests").isDictionary())
        names.replaceKey("/Dests", QPDFNameTreeObjectHelper::newEmpty(fPdf).getObjectHandle());
    QPDFNameTreeObjectHelper(names.getKey("/Dests"), fPdf, false).insert(name, destination);
    fNames[name] = destination;
}

QPDFObjectHandle NamedDestinations::pageOf(QPDFObjectHandle destination) const
{
    // A name leading to a dictionary whose /D is an array takes three rounds. The limit of four
    // ends names that lead to each other in a circle.
    for (int depth = 0; depth < 4; ++depth) {
        if (destination.isArray())
            return destination.getArrayNItems() > 0 ? destination.getArrayItem(0)
                                                    : QPDFObjectHandle::newNull();
        if (destination.isDictionary()) {
            destination = destination.getKey("/D");
            continue;
        }
        const std::string name = destinationName(destination);
        const auto it = fNames.find(name);
        if (name.empty() || it == fNames.end())
            break;
        destination = it->second;
    }
    return QPDFObjectHandle::newNull();
}

QPDFObjectHandle targetOf(QPDFObjectHandle item)
{
    if (item.isArray())
        return item;
    if (!item.isDictionary())
        return QPDFObjectHandle::newNull();
    // /Dest wins when an item has an action too.
    if (item.hasKey("/Dest"))
        return item.getKey("/Dest");
    auto action = item.getKey("/A");
    if (action.isDictionary() && action.getKey("/S").isNameAndEquals("/GoTo"))
        return action.getKey("/D");
    return QPDFObjectHandle::newNull();
}

std::string destinationName(QPDFObjectHandle destination)
{
    if (destination.isName())
        return destination.getName().substr(1);
    if (destination.isString())
        return destination.getUTF8Value();
    return std::string();
}

} // namespace pdf
