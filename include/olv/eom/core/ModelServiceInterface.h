// IEOMModelServiceInterface: the core service's models of one kernel.
//
// Every core service object of a kernel sees the same models. A model is a file, or lives in
// memory when it is created without a path; its root object is the parent under which clients
// create their objects.
//
//   OLV::OLVResult_24_8 r;
//   auto models = OLV::narrowTo<OLV::EOM::IEOMModelServiceInterface>(
//       kernel.getService("OLV.EOM.EOMCore", r));
//   auto model = models->createModel("/tmp/plant.olvm");
//   OLV::OLVIService root = OLV::asService(model->getRootObject());
//   ...                                    // create objects under root
//   models->saveModel(model);
//   models->closeModel(model);
//
// Errors are OLV::EOM::EOMExceptions naming the file or the model and the cause.
#pragma once

#include "olv/eom/ObjectInterfaces.h"

#include <string>

namespace OLV::EOM {

using IEOMModelSequence = OLVSequence<OLVSmartPointer<IEOMModelInterface>>;

class IEOMModelServiceInterface : public OLVIServiceInterface {
public:
    static constexpr OLVUUID iid{0x15f37cc892e34794, 0xb69ad686495a3e35};
    static constexpr const char* iname = "OLV.EOM.IEOMModelService";

    // A new model: with a path (UTF-8), a file that must not exist yet; with an empty path, a
    // model in memory.
    virtual OLVSmartPointer<IEOMModelInterface> createModel(const std::string& path) = 0;
    // The model saved in the file; a file already open in this kernel gives the same model.
    virtual OLVSmartPointer<IEOMModelInterface> openModel(const std::string& path) = 0;
    // Writes the model's working state to its file in one transaction.
    virtual void saveModel(const OLVSmartPointer<IEOMModelInterface>& model) = 0;
    // Closes a model of this kernel without saving; its stored objects are no longer alive.
    virtual void closeModel(const OLVSmartPointer<IEOMModelInterface>& model) = 0;
    // The models open in this kernel, in the order they were created or opened.
    virtual IEOMModelSequence getOpenModels() = 0;

protected:
    ~IEOMModelServiceInterface() = default;
};

} // namespace OLV::EOM
