/*
 * Rids a structure tree of links to removed pages, walking down from its root and editing the
 * nodes in place. The walk carries a flag telling whether the nearest page named above was
 * removed, since marked-content numbers do not name their page. References that lead to a removed
 * page are dropped, while structure elements stay even when they lose all their kids.
 */
#include "platform/pdf/pdf_structure.h"

#include <vector>

namespace pdf
{

namespace
{

class StructurePruner
{
public:
    explicit StructurePruner(const std::set<QPDFObjGen> &removed) : fRemoved(removed) {}

    // Prunes the kids of a node whose content is on `pageGone`'s page.
    void prune(QPDFObjectHandle node, bool pageGone)
    {
        // Nodes can be shared or point back up the tree, so an indirect one is handled on its
        // first visit only.
        if (!node.isDictionary() || (node.isIndirect() && !fSeen.insert(node.getObjGen()).second))
            return;
        if (isRemoved(node.getKey("/Pg"))) {
            node.removeKey("/Pg");
            pageGone = true;
        } else if (node.hasKey("/Pg")) {
            pageGone = false;
        }
        auto kids = node.getKey("/K");
        if (kids.isNull())
            return;
        const bool single = !kids.isArray();
        std::vector<QPDFObjectHandle> kept;
        for (auto &kid : single ? std::vector<QPDFObjectHandle>{kids} : kids.getArrayAsVector()) {
            if (drops(kid, pageGone))
                continue;
            prune(kid, pageGone);
            kept.push_back(kid);
        }
        // Nothing was dropped, so /K keeps its form and a single kid is not wrapped in an array.
        if (kept.size() == (single ? 1u : size_t(kids.getArrayNItems())))
            return;
        if (kept.empty())
            node.removeKey("/K");
        else
            node.replaceKey("/K", QPDFObjectHandle::newArray(kept));
    }

private:
    bool isRemoved(QPDFObjectHandle page) const
    {
        return page.isIndirect() && fRemoved.count(page.getObjGen()) > 0;
    }

    // A marked-content number or reference on a removed page, or a
    // reference to an annotation of one.
    bool drops(QPDFObjectHandle kid, bool pageGone) const
    {
        if (kid.isInteger())
            return pageGone;
        if (!kid.isDictionary())
            return false;
        const bool reference = kid.getKey("/Type").isNameAndEquals("/MCR") ||
                               kid.getKey("/Type").isNameAndEquals("/OBJR");
        if (!reference)
            return false;
        if (isRemoved(kid.getKey("/Pg")))
            return true;
        // An annotation names its page in /P, which settles the matter even when the reference has
        // no /Pg.
        auto object = kid.getKey("/Obj");
        if (object.isDictionary() && isRemoved(object.getKey("/P")))
            return true;
        return pageGone && !kid.hasKey("/Pg");
    }

    const std::set<QPDFObjGen> &fRemoved;
    std::set<QPDFObjGen> fSeen;
};

} // namespace

void forgetRemovedPages(QPDFObjectHandle structTreeRoot, const std::set<QPDFObjGen> &removed)
{
    StructurePruner(removed).prune(structTreeRoot, false);
}

} // namespace pdf
