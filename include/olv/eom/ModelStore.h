// ModelStore: the models of one kernel.
//
// A model is one SQLite file, or lives in memory when it has no path. Working state is in
// memory; save() writes it in one transaction. Models belong to the kernel that opened them and
// are closed at its shutdown.
//
//   auto& store = OLV::EOM::ModelStore::forKernel(kernel);
//   auto model = store.createModel("/tmp/a.olvm");
//   auto root = model->getRootObject();
//   ...
//   model->save();
#pragma once

#include "olv/eom/ObjectInterfaces.h"
#include "olv/kernel/Kernel.h"

#include <memory>
#include <string>
#include <vector>

namespace OLV::EOM {

class OLV_API ModelStore {
public:
    static ModelStore& forKernel(Kernel& kernel);

    // A new model: with a path, a file that must not exist yet (EOMException otherwise); with an
    // empty path, in memory.
    OLVSmartPointer<IEOMModelInterface> createModel(const std::string& path);
    // The model saved in the file. Opening a file that is open in this kernel gives the same
    // model. A file that is not a model, is newer, damaged or locked raises EOMException naming
    // the file and the cause.
    OLVSmartPointer<IEOMModelInterface> openModel(const std::string& path);
    // Closes the model without saving; its stored objects are no longer alive.
    void closeModel(const OLVSmartPointer<IEOMModelInterface>& model);
    std::vector<OLVSmartPointer<IEOMModelInterface>> openModels();

    // A new stored object of a given kind under `parent` (the core's own geometry, mesh and mesh
    // body types). Names are unique per parent and type.
    static OLVSmartPointer<IDynamicPersistentObjectInterface>
    createStoredObject(const OLVSmartPointer<IDynamicPersistentObjectInterface>& parent, const UnicodeString& typeName,
                       const UnicodeString& name, PersistenceFW::CAEData::StoredObjectKind kind);

    // The stored object behind a service handle: a stored object, an object-model object (its
    // stored object) or a model (its root object); empty for anything else.
    static OLVSmartPointer<IDynamicPersistentObjectInterface> resolveStoredObject(const OLVIService& service);

    struct State;
    explicit ModelStore(std::shared_ptr<State> state);

private:
    std::shared_ptr<State> state_;
};

} // namespace OLV::EOM
