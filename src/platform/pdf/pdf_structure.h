#pragma once
// The structure tree of a tagged document (what office programs write for
// accessibility): its elements name the pages their content is on.

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <set>

namespace pdf
{

// Leaves out of the structure tree the content and annotations of removed
// pages, and the elements' references to those pages, which would keep the
// pages, content and all, in the file written.
void forgetRemovedPages(QPDFObjectHandle structTreeRoot, const std::set<QPDFObjGen> &removed);

} // namespace pdf
