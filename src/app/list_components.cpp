/*
 * Takes the type pointers the registry hands out, sorts them by name and prints a row for each,
 * following the type's field slots down through nested lists to the records they hold. The record
 * names are gathered in an ordered set, so a row lists each of them once and in the same order,
 * whatever the order of the fields.
 */
#include "app/list_components.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/reflect/registry.hpp"

namespace rl::app {

namespace {

// The order of the tests matters: a type with a createComponent is a component, and only one
// without it can be a base.
const char* kindName(const TypeInfo& t) {
    if (t.createComponent) return "component";
    if (t.isComponent()) return "component base";
    return "record";
}

// Records reachable through one slot: the record itself, or a list's elements (lists of lists too).
void collectRecords(const SlotOps& ops, std::set<std::string>& out) {
    if (ops.kind == FieldKind::Record) {
        if (const TypeInfo* r = ops.recordType()) out.insert(r->name);
    } else if (ops.kind == FieldKind::List && ops.elementOps) {
        collectRecords(*ops.elementOps, out);
    }
}

std::string joined(const std::set<std::string>& names) {
    std::string s;
    for (const std::string& n : names)
        s += (s.empty() ? "" : ",") + n;
    return s.empty() ? "-" : s;
}

} // namespace

void listComponents(std::FILE* out) {
    std::vector<const TypeInfo*> types = TypeRegistry::instance().all();
    std::sort(types.begin(), types.end(),
              [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
    for (const TypeInfo* t : types) {
        std::set<std::string> records;
        // Own fields only: inherited ones show up in the row of the base type.
        for (const FieldInfo& f : t->fields)
            collectRecords(f.ops, records);
        const TypeInfo* base = t->base();
        std::fprintf(out, "%s\t%s\t%s\t%s\t%s\n", t->name.c_str(),
                     t->sourceFile.empty() ? "-" : t->sourceFile.c_str(), kindName(*t),
                     base ? base->name.c_str() : "-", joined(records).c_str());
    }
}

} // namespace rl::app
