// Every typed operation of the four object types and every manager create, open and wrap, run
// again and again with the n-th store call (then the n-th block allocation) failing, n = 1, 2, ...
// until the operation completes. Each failure must reach the caller unchanged, leave every wrapper
// with its stored object, and leave a model that saves and reopens with exactly what it held:
// what was written before the failure stays written.
#include "ReliabilitySupport.h"

#include "olv/eom/StoreAccess.h"
#include "olv/kernel/FaultInjection.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#ifdef OLV_FAULT_INJECTION
namespace reliability_test {
namespace {

using Point = OLVSmartPointer<IEOMGeneralizedPointInterface>;
using Profile = OLVSmartPointer<IEOMProfile1DInterface>;
using Container = OLVSmartPointer<IEOMProfile1DContainerInterface>;
using Table = OLVSmartPointer<IEOMRealRealTableInterface>;

// Largest n tried for one operation and one kind of fault. An operation passes only if some run up
// to here completes, so with one failure per n it can have at most 399 failure points: n = 399
// fails and n = 400 completes.
constexpr std::int64_t walkLimit = 400;

// The objects of one run, made before the fault is armed.
struct Scene {
    // Points into the fixture's `world` and owns nothing, so a scene must not be used after the
    // fixture is gone.
    World* world = nullptr;
    OLVIService root;
    std::string tag; // makes the names of each run's new objects unique
    Point point;
    Profile profile;
    Container container;
    Table table;
    OLVSmartPointer<IEOMGeometryInterface> vertex;
    OLVSmartPointer<IEOMMeshBodyInterface> body;
    OLVSmartPointer<IDynamicPersistentObjectInterface> unwrapped; // stored, without a live wrapper
    // "kept-" and the run's tag, set by storeUnwrapped before the fault is armed. The open
    // operation looks the object up by this name, while wrap takes `unwrapped` directly.
    UnicodeString unwrappedName;

    // The four typed wrappers under their common interface, so that one loop can check them. The
    // vertex, the body and the unwrapped object are left out.
    std::vector<OLVSmartPointer<IEOMObjectInterface>> wrappers() const {
        return {OLVSmartPointer<IEOMObjectInterface>(point),
                OLVSmartPointer<IEOMObjectInterface>(profile),
                OLVSmartPointer<IEOMObjectInterface>(container),
                OLVSmartPointer<IEOMObjectInterface>(table)};
    }
};

// One operation: the type whose interface or manager has it, its name there, what it needs
// beyond the standard scene, and the call itself.
struct Operation {
    // Must equal a key of declaredOperations, and `name` an entry under that key, or the coverage
    // test fails. Both are bare pointers, so the characters behind them have to live as long as
    // the table.
    const char* type;
    const char* name;
    // Runs before the fault is armed, so its store calls and allocations are not among those
    // counted.
    std::function<void(Scene&)> prepare;
    // The only part that runs with the fault armed. Whatever it returns is thrown away, because
    // the walk checks how a failure is reported and what it leaves behind, not the values read.
    std::function<void(Scene&)> run;
    // For an operation of separate writes: true when a failing run left an earlier write in
    // place. Some failing run must, since nothing is rolled back.
    std::function<bool(Scene&)> leftPartWay = {};
};

// Preparation for operations that need no more than what sceneIn makes.
void nothing(Scene&) {}

const PointCoordinates coordinates{FloatValue{1, 0.25}, FloatValue{2, -4.0}, FloatValue{3, 1e9}};

OLVSequence<UnicodeString> texts(std::initializer_list<const char*> items) {
    OLVSequence<UnicodeString> out;
    for (const char* item : items)
        out.push_back(ustr(item));
    return out;
}

// A stored object of `manager`'s type under the root, its wrapper let go, for open and wrap.
template <class Manager> void storeUnwrapped(Scene& s, const Manager& manager) {
    s.unwrappedName = ustr(("kept-" + s.tag).c_str());
    // `made` ends with this function and gives up its hold on the wrapper; the scene keeps only
    // the pointer to the stored object.
    auto made = manager->create(s.unwrappedName, s.root);
    s.unwrapped = storedOf(OLVSmartPointer<IEOMObjectInterface>(made));
}

// The manager's typed create, open and wrap, for one of the four types.
template <class Manager>
void addManagerOperations(std::vector<Operation>& table, const char* type,
                          Manager (World::*manager)()) {
    // The lambdas keep a pointer to the World member that returns the manager and call it anew in
    // each run. In `run` that call and the building of the name happen under the armed fault too,
    // so they belong to the walk as much as create itself.
    table.push_back({type, "create", nothing,
                     [manager](Scene& s) {
                         ((*s.world).*manager)()->create(ustr(("new-" + s.tag).c_str()), s.root);
                     },
                     [](Scene& s) {
                         // A create that threw returned nothing to look at, so the stored object
                         // it may have left is searched for by name among the root's children: in
                         // run 12 that is "new-12".
                         for (const auto& child :
                              narrowTo<IDynamicPersistentObjectInterface>(s.root)->children())
                             if (child->name() == ustr(("new-" + s.tag).c_str()))
                                 return true;
                         return false;
                     }});
    // open and wrap need an object that already exists, so each run first stores one under its own
    // tag and then asks the manager for a wrapper of it.
    table.push_back(
        {type, "open", [manager](Scene& s) { storeUnwrapped(s, ((*s.world).*manager)()); },
         [manager](Scene& s) { ((*s.world).*manager)()->open(s.unwrappedName, s.root); }});
    table.push_back(
        {type, "wrap", [manager](Scene& s) { storeUnwrapped(s, ((*s.world).*manager)()); },
         [manager](Scene& s) { ((*s.world).*manager)()->wrap(OLVIService(s.unwrapped)); }});
}

// Builds the table type by type. It relies on the static `names` below having room for one pass
// only, so it must be called once; operations() sees to that.
std::vector<Operation> operationTable() {
    std::vector<Operation> t;
    const char* gp = "Shared::GeneralizedPoint";
    // These three lambdas serve twice: as the operation under test for their own setter, and as
    // the preparation for operations that need a point already set in that way.
    auto vertexKind = [](Scene& s) { s.point->setPointWithVertex(s.vertex); };
    // 42 is the node number that sceneIn gives to the mesh on this body.
    auto nodeKind = [](Scene& s) { s.point->setPointWithMeshBodyAndNodeID(s.body, 42); };
    auto coordinatesKind = [](Scene& s) { s.point->setPointWithCoordinates(coordinates); };
    t.push_back({gp, "getType", vertexKind, [](Scene& s) { s.point->getType(); }});
    t.push_back({gp, "setPointWithVertex", nothing, vertexKind});
    t.push_back({gp, "getVertex", vertexKind, [](Scene& s) { s.point->getVertex(); }});
    t.push_back(
        {gp, "setPointWithNodeID", nothing, [](Scene& s) { s.point->setPointWithNodeID(7); }});
    t.push_back({gp, "getNodeID", vertexKind, [](Scene& s) { s.point->getNodeID(); }});
    t.push_back({gp, "setPointWithCoordinates", nothing, coordinatesKind});
    t.push_back(
        {gp, "getCoordinates", coordinatesKind, [](Scene& s) { s.point->getCoordinates(); }});
    t.push_back({gp, "setPointWithAutoLocate", nothing,
                 [](Scene& s) { s.point->setPointWithAutoLocate(coordinates); }});
    t.push_back({gp, "resetPoint", vertexKind, [](Scene& s) { s.point->resetPoint(); }});
    t.push_back({gp, "setPointWithMeshBodyAndNodeID", nothing, nodeKind});
    t.push_back({gp, "getMeshBody", nodeKind, [](Scene& s) { s.point->getMeshBody(); }});
    addManagerOperations(t, gp, &World::points);

    const char* pr = "Shared::Profile1D";
    // Gives the profile a value for each of its four properties, so that the get, is, unset, add
    // and remove operations work on something present. The edge indexes are 1 and 4, the vertex
    // indexes 0 and 2; the operations below pick their arguments with these in mind.
    auto described = [](Scene& s) {
        s.profile->setDescription(ustr("about"));
        s.profile->setPersistentId("id-1");
        s.profile->setEdgeAnnotations(texts({"e1", "e2"}), ArrayPtr1<unsigned>{1, 4});
        s.profile->setVertexAnnotations(texts({"v1", "v2"}), ArrayPtr1<unsigned>{0, 2});
    };
    // Prepared with `nothing` on purpose: leftPartWay looks for the value without its flag, and
    // after `described` the flag would already be set before the run.
    t.push_back({pr, "setDescription", nothing,
                 [](Scene& s) { s.profile->setDescription(ustr("a description")); },
                 [](Scene& s) {
                     // Reads the stored attribute itself rather than the getter. Text present with
                     // the flag still unset means that the run failed between the two writes.
                     return attributeOf(OLVSmartPointer<IEOMObjectInterface>(s.profile),
                                        u"Description") == AttributeValue(ustr("a description")) &&
                            !s.profile->isDescriptionSet();
                 }});
    t.push_back({pr, "getDescription", described, [](Scene& s) { s.profile->getDescription(); }});
    t.push_back(
        {pr, "isDescriptionSet", described, [](Scene& s) { s.profile->isDescriptionSet(); }});
    t.push_back(
        {pr, "unsetDescription", described, [](Scene& s) { s.profile->unsetDescription(); }});
    // The same check as for the description, but made through the typed getter, which therefore
    // has to return the stored id even while the flag is unset.
    t.push_back(
        {pr, "setPersistentId", nothing, [](Scene& s) { s.profile->setPersistentId("persistent"); },
         [](Scene& s) {
             return s.profile->getPersistentId() == "persistent" && !s.profile->isPersistentIdSet();
         }});
    t.push_back({pr, "getPersistentId", described, [](Scene& s) { s.profile->getPersistentId(); }});
    t.push_back(
        {pr, "isPersistentIdSet", described, [](Scene& s) { s.profile->isPersistentIdSet(); }});
    t.push_back(
        {pr, "unsetPersistentId", described, [](Scene& s) { s.profile->unsetPersistentId(); }});
    using Set = void (IEOMProfile1DInterface::*)(const OLVSequence<UnicodeString>&,
                                                 const ArrayPtr1<unsigned>&);
    using Get = void (IEOMProfile1DInterface::*)(OLVSequence<UnicodeString>&, ArrayPtr1<unsigned>&);
    // Edge and vertex annotations have the same seven operations, so each is described once by
    // member pointers and the loop below enters it for both lists.
    struct ListOperations {
        // Goes into the middle of each operation name: "set" + "Edge" + "Annotations" gives
        // "setEdgeAnnotations", which must match the declared name exactly.
        const char* prefix;
        Set set;
        Get get;
        bool (IEOMProfile1DInterface::*isSet)();
        void (IEOMProfile1DInterface::*unset)();
        void (IEOMProfile1DInterface::*add)(const UnicodeString&, unsigned);
        void (IEOMProfile1DInterface::*remove)(unsigned);
        UnicodeString (IEOMProfile1DInterface::*getOne)(unsigned);
    };
    const ListOperations lists[] = {
        {"Edge", &IEOMProfile1DInterface::setEdgeAnnotations,
         &IEOMProfile1DInterface::getEdgeAnnotations, &IEOMProfile1DInterface::isEdgeAnnotationsSet,
         &IEOMProfile1DInterface::unsetEdgeAnnotations, &IEOMProfile1DInterface::addEdgeAnnotation,
         &IEOMProfile1DInterface::removeEdgeAnnotation, &IEOMProfile1DInterface::getEdgeAnnotation},
        {"Vertex", &IEOMProfile1DInterface::setVertexAnnotations,
         &IEOMProfile1DInterface::getVertexAnnotations,
         &IEOMProfile1DInterface::isVertexAnnotationsSet,
         &IEOMProfile1DInterface::unsetVertexAnnotations,
         &IEOMProfile1DInterface::addVertexAnnotation,
         &IEOMProfile1DInterface::removeVertexAnnotation,
         &IEOMProfile1DInterface::getVertexAnnotation},
    };
    // The operation names are kept in `names` so that the table's char pointers stay valid.
    static std::vector<std::string> names;
    // The room is exact: two annotation lists with seven names each and two columns with nine each
    // make 14 + 18 = 32. If the vector grew beyond it, the strings would move and pointers already
    // handed to the table could dangle, so raise this number before adding another call of
    // `named`.
    names.reserve(32);
    auto named = [](const std::string& name) { return names.emplace_back(name).c_str(); };
    // The lambdas below capture `l` by value, because the array it comes from is gone when
    // operationTable returns, while the table lives on.
    for (const ListOperations& l : lists) {
        const std::string p = l.prefix;
        t.push_back(
            {pr, named("set" + p + "Annotations"), described, [l](Scene& s) {
                 ((*s.profile).*l.set)(texts({"x", "yy", "zzz"}), ArrayPtr1<unsigned>{3, 1, 2});
             }});
        t.push_back({pr, named("get" + p + "Annotations"), described, [l](Scene& s) {
                         OLVSequence<UnicodeString> found;
                         ArrayPtr1<unsigned> indexes;
                         ((*s.profile).*l.get)(found, indexes);
                     }});
        t.push_back({pr, named("is" + p + "AnnotationsSet"), described,
                     [l](Scene& s) { ((*s.profile).*l.isSet)(); }});
        t.push_back({pr, named("unset" + p + "Annotations"), described,
                     [l](Scene& s) { ((*s.profile).*l.unset)(); }});
        t.push_back({pr, named("add" + p + "Annotation"), described,
                     [l](Scene& s) { ((*s.profile).*l.add)(ustr("added"), 9); }});
        // Removes an index that `described` has set: 1 is in the edge list {1, 4} and 0 in the
        // vertex list {0, 2}.
        t.push_back({pr, named("remove" + p + "Annotation"), described,
                     [l, p](Scene& s) { ((*s.profile).*l.remove)(p == "Edge" ? 1 : 0); }});
        // The value 2 is among the vertex indexes {0, 2} but not among the edge indexes {1, 4}. In
        // both cases the call has to return normally once no fault hits it, since any other
        // exception fails the walk.
        t.push_back({pr, named("get" + p + "Annotation"), described,
                     [l](Scene& s) { ((*s.profile).*l.getOne)(2); }});
    }
    addManagerOperations(t, pr, &World::profiles);

    const char* pc = "Shared::Profile1DContainer";
    // None of the typed container operations adds a profile, so the stored profile is put in
    // through the generic container interface of the core object. The ASSERT leaves only this
    // lambda; the walk notices it later through HasFatalFailure.
    auto placed = [](Scene& s) {
        ASSERT_TRUE(narrowTo<IGenericContainerInterface>(s.container->getCoreObject())
                        ->addObject(storedOf(OLVSmartPointer<IEOMObjectInterface>(s.profile)))
                        .succeeded());
    };
    t.push_back({pc, "getProfiles", placed, [](Scene& s) { s.container->getProfiles(); }});
    t.push_back(
        {pc, "removeProfile", placed, [](Scene& s) { s.container->removeProfile(s.profile); }});
    t.push_back(
        {pc, "removeAllProfiles", placed, [](Scene& s) { s.container->removeAllProfiles(); }});
    addManagerOperations(t, pc, &World::containers);

    const char* rr = "Shared::RealRealTable";
    // Sets units and values in both columns, with three values in the first and two in the second,
    // so the columns differ in length.
    auto filled = [](Scene& s) {
        s.table->setColumn1Units(FloatValue{2, 0.5});
        s.table->setColumn2Units(FloatValue{3, 1.5});
        s.table->setColumn1Values(ArrayPtr1<double>{1, 2, 3});
        s.table->setColumn2Values(ArrayPtr1<double>{4, 5});
    };
    // The nine operations that both columns share, as member pointers, entered once per column in
    // the same way as the annotation lists.
    struct ColumnOperations {
        const char* column;
        void (IEOMRealRealTableInterface::*setUnits)(FloatValue);
        FloatValue (IEOMRealRealTableInterface::*getUnits)();
        bool (IEOMRealRealTableInterface::*isUnitsSet)();
        void (IEOMRealRealTableInterface::*unsetUnits)();
        void (IEOMRealRealTableInterface::*setValues)(const ArrayPtr1<double>&);
        ArrayPtr1<double> (IEOMRealRealTableInterface::*getValues)();
        bool (IEOMRealRealTableInterface::*isValuesSet)();
        void (IEOMRealRealTableInterface::*unsetValues)();
        void (IEOMRealRealTableInterface::*addValue)(double);
    };
    using T = IEOMRealRealTableInterface;
    const ColumnOperations columns[] = {
        {"Column1", &T::setColumn1Units, &T::getColumn1Units, &T::isColumn1UnitsSet,
         &T::unsetColumn1Units, &T::setColumn1Values, &T::getColumn1Values, &T::isColumn1ValuesSet,
         &T::unsetColumn1Values, &T::addColumn1Value},
        {"Column2", &T::setColumn2Units, &T::getColumn2Units, &T::isColumn2UnitsSet,
         &T::unsetColumn2Units, &T::setColumn2Values, &T::getColumn2Values, &T::isColumn2ValuesSet,
         &T::unsetColumn2Values, &T::addColumn2Value},
    };
    for (const ColumnOperations& c : columns) {
        const std::string p = c.column;
        t.push_back({rr, named("set" + p + "Units"), nothing, [c](Scene& s) {
                         ((*s.table).*c.setUnits)(FloatValue{7, 0.125});
                     }});
        t.push_back({rr, named("get" + p + "Units"), filled,
                     [c](Scene& s) { ((*s.table).*c.getUnits)(); }});
        t.push_back({rr, named("is" + p + "UnitsSet"), filled,
                     [c](Scene& s) { ((*s.table).*c.isUnitsSet)(); }});
        t.push_back({rr, named("unset" + p + "Units"), filled,
                     [c](Scene& s) { ((*s.table).*c.unsetUnits)(); }});
        // Writes four values over the three or two that `filled` put there, so the run replaces
        // existing data instead of writing to an empty column.
        t.push_back({rr, named("set" + p + "Values"), filled, [c](Scene& s) {
                         ((*s.table).*c.setValues)(ArrayPtr1<double>{-1.5, 0.0, 1e300, 4.0});
                     }});
        t.push_back({rr, named("get" + p + "Values"), filled,
                     [c](Scene& s) { ((*s.table).*c.getValues)(); }});
        t.push_back({rr, named("is" + p + "ValuesSet"), filled,
                     [c](Scene& s) { ((*s.table).*c.isValuesSet)(); }});
        t.push_back({rr, named("unset" + p + "Values"), filled,
                     [c](Scene& s) { ((*s.table).*c.unsetValues)(); }});
        t.push_back({rr, named("add" + p + "Value"), filled,
                     [c](Scene& s) { ((*s.table).*c.addValue)(6.5); }});
    }
    addManagerOperations(t, rr, &World::tables);
    return t;
}

// Built on the first call and shared by both tests, which keeps operationTable, and with it
// `names`, to a single pass.
const std::vector<Operation>& operations() {
    static const std::vector<Operation> table = operationTable();
    return table;
}

// The typed operations every interface declares, from the same tables the interfaces come from.
std::map<std::string, std::set<std::string>> declaredOperations() {
    std::map<std::string, std::set<std::string>> declared;
// Each entry of an included table becomes an insert of its name as text; the other four arguments
// are dropped. `names` is whatever reference the enclosing block declares, so each include needs a
// block of its own.
#define SHARED_OP(position, result, name, params, args) names.insert(#name);
    {
        auto& names = declared["Shared::GeneralizedPoint"];
#include "olv/shared/GeneralizedPointOperations.def"
    }
    {
        auto& names = declared["Shared::Profile1D"];
#include "olv/shared/Profile1DOperations.def"
    }
    {
        auto& names = declared["Shared::Profile1DContainer"];
#include "olv/shared/Profile1DContainerOperations.def"
    }
    {
        auto& names = declared["Shared::RealRealTable"];
#include "olv/shared/RealRealTableOperations.def"
    }
#undef SHARED_OP
    // The manager operations are not in the included tables, so they are added to each type by
    // hand, matching what addManagerOperations enters.
    for (auto& [type, names] : declared)
        names.insert({"create", "open", "wrap"});
    return declared;
}

// How a run ended: completed, the injected store fault, the injected allocation failure, or
// something else (which fails the test).
struct Outcome {
    enum class Kind { Completed, StoreFault, AllocationFault, Other };
    // Completed by default, so that the empty result at the end of outcomeOf means the operation
    // returned normally.
    Kind kind = Kind::Completed;
    std::string text;
};

Outcome outcomeOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const EOMException& e) {
        // Both the code and the start of the message must match. A fault that was caught on its
        // way and thrown again with another code or text counts as Other and fails the walk.
        if (e.errorCode == StoreAccess::InjectedFault &&
            e.what().rfind("injected fault in ", 0) == 0)
            return {Outcome::Kind::StoreFault, e.what()};
        return {Outcome::Kind::Other, "EOMException " + e.what()};
    } catch (const OLVException_24& e) {
        return {Outcome::Kind::Other, "OLVException " + e.what()};
    } catch (const std::bad_alloc&) {
        // Has to stand before the std::exception handler, which would otherwise take it as its
        // base class and report Other.
        return {Outcome::Kind::AllocationFault, "std::bad_alloc"};
    } catch (const std::exception& e) {
        return {Outcome::Kind::Other, std::string("std::exception ") + e.what()};
    }
    return {};
}

enum class Fault { StoreCall, Allocation };

// The two kinds of fault have separate counters in separate namespaces; only the chosen one is
// set.
void arm(Fault fault, std::int64_t n) {
    if (fault == Fault::StoreCall)
        OLV::EOM::FaultInjection::failCallAt(n);
    else
        OLV::FaultInjection::failAllocationAt(n);
}

// Clears both counters, so the caller need not know which one was armed.
void disarm() {
    OLV::EOM::FaultInjection::reset();
    OLV::FaultInjection::reset();
}

class FaultWalkTest : public ::testing::Test {
protected:
    // Covers a test that is left between arm and disarm, for instance by an exception type
    // outcomeOf does not catch. It runs before the members are destroyed, so the world is taken
    // down without a pending fault.
    ~FaultWalkTest() override { disarm(); }

    Scene sceneIn(const OLVSmartPointer<IEOMModelInterface>& model, const std::string& tag) {
        Scene s;
        s.world = &*world;
        s.root = asService(model->getRootObject());
        s.tag = tag;
        // Fixed names are enough here, because each run has a model of its own.
        s.point = world->points()->create(ustr("point"), s.root);
        s.profile = world->profiles()->create(ustr("profile"), s.root);
        s.container = world->containers()->create(ustr("container"), s.root);
        s.table = world->tables()->create(ustr("table"), s.root);
        // The body and the vertex come first, since the mesh is created from both.
        s.body = world->geometry().createMeshBody(ustr("body"), s.root);
        s.vertex = world->geometry().createGeometry(ustr("vertex"), s.root);
        world->geometry().createMesh(ustr("mesh"), s.vertex, ArrayPtr1<std::int64_t>{42}, s.body);
        return s;
    }

    // After a failed run: every wrapper of the scene still has its living stored object, and
    // every stored object's live wrapper is a wrapper of that same object.
    static void expectWrappersWhole(const Scene& s,
                                    const OLVSmartPointer<IEOMModelInterface>& model) {
        for (const auto& wrapper : s.wrappers()) {
            const auto stored = storedOf(wrapper);
            ASSERT_FALSE(stored.isNull()) << utf8(wrapper->getTypeName());
            EXPECT_TRUE(stored->isAlive()) << utf8(wrapper->getTypeName());
        }
        // Goes through the whole model and not just the scene, so an object left behind by a
        // stopped create is checked as well.
        for (const auto& stored : model->getAllObjects()) {
            const auto live = stored->liveWrapper();
            // An object without a live wrapper is in order, as many stored objects are never
            // wrapped during a run.
            if (live.isNull())
                continue;
            // Follows the wrapper back to its stored object and compares identities, which shows
            // up a wrapper that is registered with one object but stands for another.
            const auto behind = narrowTo<IDynamicPersistentObjectInterface>(live->getDynObject());
            ASSERT_FALSE(behind.isNull()) << utf8(stored->name());
            EXPECT_EQ(behind->guid(), stored->guid()) << utf8(stored->name());
        }
    }

    // Saves the model, lets it go and reopens it: the reopened content is what it held.
    void expectSavesAndReopens(OLVSmartPointer<IEOMModelInterface>& model, Scene& s,
                               const std::string& path) {
        // Taken before the save, so it is the state in memory after the failure that the reopened
        // file is compared with.
        const std::string before = contentOf(model);
        ASSERT_NO_THROW(model->save());
        // The scene's pointers are let go before the model is closed. As `s` and `model` are
        // references, the caller's scene and model are empty afterwards, so checks that need them
        // have to come earlier.
        s = Scene{};
        world->models().closeModel(model);
        model.reset();
        OLVSmartPointer<IEOMModelInterface> reopened;
        ASSERT_NO_THROW(reopened = world->openModel(path));
        EXPECT_EQ(contentOf(reopened), before);
        world->models().closeModel(reopened);
        reopened.reset();
        // Counted only after the scene and both models are released; one wrapper still held
        // anywhere would keep the number above the baseline.
        EXPECT_EQ(liveObjects(), baseline) << "a wrapper outlived its run";
    }

    std::int64_t liveObjects() { return world->kernel().liveObjectCount("SharedAdapter_10_0"); }

    TempFolder folder;
    // Declared after the folder, so it is destroyed first and the folder outlasts the world that
    // has files in it.
    std::optional<World> world{std::in_place};
    // Its initialiser asks the kernel through `world`, so it must stay declared below it: members
    // are initialised in the order of declaration.
    const std::int64_t baseline = liveObjects();
    std::map<Fault, std::int64_t> survived;
    // Counts across all operations and both kinds of fault, which makes it usable as the unique
    // tag of a run.
    int runs = 0;
};

TEST_F(FaultWalkTest, TheTableCoversEveryOperation) {
    std::map<std::string, std::set<std::string>> covered;
    // insert reports false for a name already there, so an operation entered twice fails here,
    // where the comparison of sets below could not see it.
    for (const Operation& op : operations())
        EXPECT_TRUE(covered[op.type].insert(op.name).second) << op.type << ' ' << op.name;
    // Works both ways: a declared operation without an entry fails, and so does an entry that no
    // interface declares.
    EXPECT_EQ(covered, declaredOperations());
}

// Walks every operation under both kinds of fault. A create stopped after its stored object
// was made leaves that object in the model, and a profile setter stopped before its flag
// leaves the value written: saved and reopened with it, since nothing is rolled back.
TEST_F(FaultWalkTest, EveryFailurePointReachesTheCallerAndLosesNothing) {
    std::map<std::string, int> leftPartWay;
    for (const Fault fault : {Fault::StoreCall, Fault::Allocation}) {
        for (const Operation& op : operations()) {
            SCOPED_TRACE(std::string(op.type) + " " + op.name +
                         (fault == Fault::StoreCall ? " (store call)" : " (allocation)"));
            bool completed = false;
            // For an operation with three store calls, n = 1, 2 and 3 each fail and n = 4
            // completes: four runs, three faults survived. An operation that makes no such call
            // completes at n = 1.
            for (std::int64_t n = 1; n <= walkLimit && !completed; ++n) {
                SCOPED_TRACE("failing at " + std::to_string(n));
                const std::string tag = std::to_string(++runs);
                const std::string path = folder.file("walk" + tag + ".olvm");
                // A new model for each n, so that what one failure left behind cannot shift the
                // calls counted in the next run.
                auto model = world->createModel(path);
                Scene s = sceneIn(model, tag);
                op.prepare(s);
                arm(fault, n);
                const Outcome outcome = outcomeOf([&] { op.run(s); });
                // Must come before the checks. In a completed run the n-th call was never reached
                // and the fault is still pending, and it would otherwise strike in the save or the
                // comparison.
                disarm();
                if (outcome.kind == Outcome::Kind::Completed) {
                    completed = true;
                } else {
                    EXPECT_EQ(outcome.kind, fault == Fault::StoreCall
                                                ? Outcome::Kind::StoreFault
                                                : Outcome::Kind::AllocationFault)
                        << outcome.text;
                    ++survived[fault];
                    expectWrappersWhole(s, model);
                    // Has to be asked before expectSavesAndReopens, which empties the scene.
                    if (op.leftPartWay && op.leftPartWay(s))
                        ++leftPartWay[std::string(op.type) + " " + op.name];
                }
                // Done after completed runs too, so the operation's full result has to survive
                // saving and reopening as well.
                expectSavesAndReopens(model, s, path);
                std::filesystem::remove(path);
                // An ASSERT in a helper or a preparation ends only that function, so the walk has
                // to stop itself here.
                if (HasFatalFailure())
                    return;
            }
            EXPECT_TRUE(completed) << "still failing after " << walkLimit << " faults";
        }
    }
    // The count covers both kinds of fault together, so one partial run of either kind is enough.
    // An operation that never had one reads as 0 and fails.
    for (const Operation& op : operations())
        if (op.leftPartWay) {
            EXPECT_GT(leftPartWay[std::string(op.type) + " " + op.name], 0)
                << op.type << " " << op.name << ": no failing run kept an earlier write";
        }
    std::cout << "[ figures  ] store-call faults survived: " << survived[Fault::StoreCall]
              << ", allocation faults survived: " << survived[Fault::Allocation]
              << ", runs: " << runs << '\n';
}

} // namespace
} // namespace reliability_test
#endif
