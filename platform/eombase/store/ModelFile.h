// The model file: one SQLite database per model, written whole in one transaction.
//
// Tables (readable with the sqlite3 shell; names are TEXT when UTF-8 carries them exactly and
// UTF-16LE BLOBs otherwise; GUIDs in their braced text form):
//   model_header(key, value)                      revision, next ids and the row counts
//   objects(id, guid, parent, kind, type_name, name, type_group, variant)
//   attributes(object, name, kind, value)         value: the bytes of ValueCodec
//   object_references(object, name, target, reference_index, backlink)
//   flags(object, flag)                           one row per set flag
//   containment(container, member, position)
// The database's application_id marks it as a model file, its user_version is the format.
#pragma once

#include "StoreInternal.h"

#include <string>

namespace OLV::EOM::Store {

enum class FileAction { Create, Open, Save };

// An EOMException "<Cannot create|open|save> the model file "<path>": <cause>".
[[noreturn]] void fileError(FileAction action, const std::string& path, const std::string& cause);

// Creates the file at the model's path, which must not exist, and writes the model to it. The
// caller holds the model's mutex.
void createModelFile(Model& model);
// Writes the working state over the file's content in one durable transaction. The caller holds
// the model's mutex.
void saveModelFile(Model& model, const IEOMModelInterface::ProgressCallback& progress);
// The content saved in the file.
ModelContent loadModelFile(const std::string& path);

} // namespace OLV::EOM::Store
