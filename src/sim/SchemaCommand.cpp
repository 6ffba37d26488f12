/*
 * Prints the registered component classes and their fields to standard output, as JSON or as a
 * markdown page. RunSchema makes one pass over the class registry, skipping the Component base
 * itself, and fills both forms from the same rows before it writes the one asked for. Defaults are
 * read out of a newly created component, so they are whatever its constructor leaves in the
 * fields.
 */
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Context.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/FieldRegistry.h"
#include "sim/ContentCommands.h"

namespace {
struct FieldRow {
  std::string name;
  std::string type;
  nlohmann::json defaultValue;  // null for abstract classes: nothing to ask
  bool saved;
};

// Appends `s` as one markdown table cell: a '|' inside it is escaped.
void AppendCell(std::string& md, const std::string& s) {
  // A default such as "a|b" comes out as "a\|b"; a bare bar would end the cell and shift the
  // columns after it.
  for (char c : s) {
    if (c == '|') md += '\\';
    md += c;
  }
}
}  // namespace

int RunSchema(bool asJson) {
  Context ctx;  // component constructors may reach the context
  // Null when no such class is registered; then no class or field is marked as saved.
  const ClassInfo* saveData = classes::Find("SaveData");
  nlohmann::json all = nlohmann::json::array();
  std::string md = "# Component classes\n\nSettings by field name, as content writes them. Defaults come from a fresh component.\n";
  for (const ClassInfo* cls : classes::All()) {
    if (cls == &Component::StaticClass()) continue;
    bool savedClass = saveData && cls->IsA(*saveData);
    // An abstract class has no create function, so fresh stays null and its fields keep a null
    // default.
    std::unique_ptr<Component> fresh = cls->create ? cls->create() : nullptr;
    std::vector<FieldRow> rows;
    fields::EncodeOptions enc;
    enc.enumNames = true;
    for (const FieldInfo* f : cls->AllFields()) {
      // The field's own flag is not enough: its class must derive from SaveData too.
      FieldRow r{f->name, f->type->name, nullptr, savedClass && f->saved};
      if (fresh) r.defaultValue = fields::Encode(*f->type, f->access(fresh.get()), enc);
      rows.push_back(std::move(r));
    }
    nlohmann::json c = {{"class", cls->name},
                        {"base", cls->base ? nlohmann::json(cls->base->name) : nlohmann::json(nullptr)},
                        {"priority", cls->priority},
                        {"abstract", !cls->create},
                        {"saved", savedClass},
                        {"fields", nlohmann::json::array()}};
    for (const FieldRow& r : rows)
      c["fields"].push_back({{"name", r.name}, {"type", r.type}, {"default", r.defaultValue}, {"saved", r.saved}});
    all.push_back(c);

    md += "\n## " + cls->name + "\n\n";
    md += "Base " + (cls->base ? cls->base->name : std::string("none")) + ", priority " + std::to_string(cls->priority) +
          (savedClass ? ", saved component" : "") + (cls->create ? "" : ", abstract") + ".\n";
    if (rows.empty()) {
      md += "\nNo fields.\n";
      // The JSON entry is already in the list here, so only the markdown table is skipped.
      continue;
    }
    md += "\n| field | type | default | saved |\n|---|---|---|---|\n";
    for (const FieldRow& r : rows) {
      md += "| ";
      AppendCell(md, r.name);
      md += " | ";
      AppendCell(md, r.type);
      md += " | ";
      // Testing the component, not the value, keeps a real default that encodes as null apart from
      // having no default.
      if (fresh) {
        md += '`';
        AppendCell(md, r.defaultValue.dump());
        md += '`';
      } else {
        md += "—";
      }
      md += " | ";
      md += r.saved ? "yes" : "no";
      md += " |\n";
    }
  }
  std::string out = asJson ? all.dump(2) + "\n" : md;
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
