// olvhost demo: builds a sample model with every object type, saves it, and reads it back in a
// fresh kernel, reporting whether everything came back as it was written.
#include "Commands.h"
#include "Values.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace olvhost {

namespace {

// What the demo writes; the check compares what it reads with this.
struct ProfileSample {
    const char* name;
    const char* description;
    const char* persistentId;
    // Each pair is an annotation's text and the index it is stored under and later looked up by.
    std::vector<std::pair<const char16_t*, unsigned>> edges;
    std::vector<std::pair<const char16_t*, unsigned>> vertices;
};

// The order matters, because check compares the profile at position i with sample i. The texts
// include U+00B5 and U+1D465, which needs two UTF-16 units, so the round trip covers more than
// ASCII.
const std::vector<ProfileSample> profileSamples{
    {"Inlet profile", "Velocity profile at the inlet", "inlet-7f3a",
     {{u"leading edge", 3}, {u"trailing edge", 4}}, {{u"hub", 1}}},
    {"Outlet profile", "Pressure profile at the outlet \u00b5", "outlet-19c2",
     {{u"wall \U0001D465", 12}}, {{u"corner A", 5}, {u"corner B", 6}}},
};

const FloatValue strainUnits{1, 1.0};    // strain, dimensionless
const FloatValue stressUnits{2, 1.0e6};  // stress, MPa
// strain and stress have seven values each and form the rows of one table. The report in check
// takes its row count from strain, so keep the lengths equal.
const std::vector<double> strain{0.0, 0.001, 0.002, 0.005, 0.01, 0.02, 0.05};
const std::vector<double> stress{0.0, 200.0, 400.0, 480.0, 510.0, 540.0, 580.0};
const PointCoordinates explicitCoordinates{FloatValue{1, 0.25}, FloatValue{1, -1.5}, FloatValue{1, 3.0}};
const PointCoordinates guessCoordinates{FloatValue{1, 10.0}, FloatValue{1, 0.0}, FloatValue{1, -0.0}};
// Given only to the mesh, as the node of the vertex. The vertex point is never told this number,
// so reading it back shows that the point finds its node through the mesh.
constexpr std::int64_t vertexNode = 1042;
constexpr std::int64_t meshNode = 77;

// Counts differences instead of stopping at the first, so a single run names every value that came
// back changed.
class Checker {
public:
    // The two sides may have different types as long as == works between them. Negating == means
    // that a type without != can be compared too.
    template <class A, class B> void same(const std::string& what, const A& read, const B& written) {
        ++checks_;
        if (!(read == written)) {
            ++differences_;
            std::printf("  DIFFERENT: %s\n", what.c_str());
        }
    }
    int differences() const { return differences_; }
    int checks() const { return checks_; }

private:
    int checks_ = 0;
    int differences_ = 0;
};

// Copies the framework's array into a vector, so that it can be compared with the sample vectors
// by ==.
std::vector<double> values(const ArrayPtr1<double>& a) { return std::vector<double>(a.begin(), a.end()); }

// Edge annotations are added one by one, vertex annotations in one call with two parallel arrays,
// so both ways of writing them are used.
void annotate(const OLVSmartPointer<IEOMProfile1DInterface>& profile, const ProfileSample& sample) {
    profile->setDescription(ustr(sample.description));
    profile->setPersistentId(sample.persistentId);
    for (const auto& [text, index] : sample.edges)
        profile->addEdgeAnnotation(UnicodeString(text), index);
    OLVSequence<UnicodeString> texts;
    // Sized in advance because it is filled by index, while texts grows with each push_back.
    // texts[i] belongs to indexes[i]: the outlet profile gives "corner A", "corner B" and 5, 6.
    ArrayPtr1<unsigned> indexes(sample.vertices.size());
    for (std::size_t i = 0; i < sample.vertices.size(); ++i) {
        texts.push_back(UnicodeString(sample.vertices[i].first));
        indexes[i] = sample.vertices[i].second;
    }
    profile->setVertexAnnotations(texts, indexes);
}

// Creates objects before those that refer to them: the vertex and the mesh body come first, then
// the mesh that joins them, then the points. The Host is local, so its kernel is shut down on
// return, before check starts another.
void build(const std::string& path) {
    Host host;
    auto model = host.models()->createModel(path);
    const OLVIService root = asService(model->getRootObject());

    auto vertex = host.geometry()->createGeometry("Vertex 1", root);
    auto body = host.geometry()->createMeshBody("Mesh body 1", root);
    host.geometry()->createMesh("Mesh 1", vertex, ArrayPtr1<std::int64_t>{vertexNode}, body);

    auto points = host.manager<IEOMGeneralizedPointManagerInterface>("Shared::GeneralizedPoint");
    // No setter is called on this point, so check can read what kind an untouched point has.
    points->create("Unset point", root);
    points->create("Vertex point", root)->setPointWithVertex(vertex);
    auto nodePoint = points->create("Node point", root);
    nodePoint->setPointWithMeshBodyAndNodeID(body, meshNode);
    points->create("Coordinates point", root)->setPointWithCoordinates(explicitCoordinates);
    points->create("Auto-locate point", root)->setPointWithAutoLocate(guessCoordinates);

    auto containers = host.manager<IEOMProfile1DContainerManagerInterface>("Shared::Profile1DContainer");
    auto profiles = host.manager<IEOMProfile1DManagerInterface>("Shared::Profile1D");
    // The profiles get this container as their parent instead of the root object, and check finds
    // them again through the container's getProfiles.
    auto container = containers->create("Blade profiles", root);
    for (const auto& sample : profileSamples)
        annotate(profiles->create(ustr(sample.name), asService(container)), sample);

    auto tables = host.manager<IEOMRealRealTableManagerInterface>("Shared::RealRealTable");
    auto curve = tables->create("Stress-strain curve", root);
    curve->setColumn1Units(strainUnits);
    curve->setColumn2Units(stressUnits);
    curve->setColumn1Values(ArrayPtr1<double>(strain.data(), strain.size()));
    curve->setColumn2Values(ArrayPtr1<double>(stress.data(), stress.size()));

    // Has to happen before the function ends, because the model goes away with this Host and check
    // has only the file to read.
    host.save(model);
    std::printf("Built %s: %zu stored objects (5 points, a vertex meshed by a mesh body, 2 profiles in a "
                "container, 1 table).\n",
                path.c_str(), model->getAllObjects().size());
}

// Returns 0 if every comparison matched and 1 otherwise, which becomes the exit status of the
// command. Objects are opened by the names given in build, so a name changed there must be changed
// here as well.
int check(const std::string& path) {
    Host host; // a fresh kernel: everything below is read from the file
    auto model = host.openModel(path);
    const OLVIService root = asService(model->getRootObject());
    Checker c;

    auto points = host.manager<IEOMGeneralizedPointManagerInterface>("Shared::GeneralizedPoint");
    c.same("unset point kind", points->open("Unset point", root)->getType(), POINT_TYPE_UNKNOWN);
    auto vertexPoint = points->open("Vertex point", root);
    c.same("vertex point kind", vertexPoint->getType(), POINT_TYPE_VERTEX);
    c.same("vertex point node id", vertexPoint->getNodeID(), vertexNode);
    // The body is recognised by its name, since the objects of the kernel that wrote the file no
    // longer exist.
    c.same("vertex point mesh body", utf8(vertexPoint->getMeshBody()->getName()), std::string("Mesh body 1"));
    auto nodePoint = points->open("Node point", root);
    c.same("node point node id", nodePoint->getNodeID(), meshNode);
    c.same("node point mesh body", utf8(nodePoint->getMeshBody()->getName()), std::string("Mesh body 1"));
    c.same("coordinates", points->open("Coordinates point", root)->getCoordinates(), explicitCoordinates);
    auto autoPoint = points->open("Auto-locate point", root);
    c.same("auto-locate kind", autoPoint->getType(), POINT_TYPE_AUTOLOCATE);
    c.same("auto-locate coordinates", autoPoint->getCoordinates(), guessCoordinates);
    std::printf("Points: unset, vertex (node %lld on \"Mesh body 1\"), node %lld, coordinates (%s, %s, %s), "
                "auto-locate.\n",
                static_cast<long long>(vertexPoint->getNodeID()), static_cast<long long>(nodePoint->getNodeID()),
                formatDouble(explicitCoordinates[0].realPart).c_str(),
                formatDouble(explicitCoordinates[1].realPart).c_str(),
                formatDouble(explicitCoordinates[2].realPart).c_str());

    auto containers = host.manager<IEOMProfile1DContainerManagerInterface>("Shared::Profile1DContainer");
    const auto listed = containers->open("Blade profiles", root)->getProfiles();
    // A wrong count is recorded as a difference. The loop then stops at the shorter of the two
    // lengths, so a missing profile does not lead to a read past the end.
    c.same("profile count", listed.size(), profileSamples.size());
    for (std::size_t i = 0; i < std::min(listed.size(), profileSamples.size()); ++i) {
        const auto& profile = listed[i];
        const auto& sample = profileSamples[i];
        c.same(std::string(sample.name) + " name", utf8(profile->getName()), std::string(sample.name));
        c.same(std::string(sample.name) + " description", utf8(profile->getDescription()),
               std::string(sample.description));
        c.same(std::string(sample.name) + " persistent id", profile->getPersistentId(),
               std::string(sample.persistentId));
        // Annotations are fetched by their stored index and not by position: "trailing edge" is
        // looked up with 4, although it is the second in its list.
        for (const auto& [text, index] : sample.edges)
            c.same(std::string(sample.name) + " edge annotation", profile->getEdgeAnnotation(index), UnicodeString(text));
        for (const auto& [text, index] : sample.vertices)
            c.same(std::string(sample.name) + " vertex annotation", profile->getVertexAnnotation(index),
                   UnicodeString(text));
        std::printf("Profile \"%s\": %s, id %s, %zu edge and %zu vertex annotations.\n", sample.name,
                    utf8(profile->getDescription()).c_str(), profile->getPersistentId().c_str(), sample.edges.size(),
                    sample.vertices.size());
    }

    auto tables = host.manager<IEOMRealRealTableManagerInterface>("Shared::RealRealTable");
    auto curve = tables->open("Stress-strain curve", root);
    c.same("strain units", curve->getColumn1Units(), strainUnits);
    c.same("stress units", curve->getColumn2Units(), stressUnits);
    c.same("strain values", values(curve->getColumn1Values()), strain);
    c.same("stress values", values(curve->getColumn2Values()), stress);
    std::printf("Table \"Stress-strain curve\": %zu rows, units %s and %s.\n", strain.size(),
                formatUnits(curve->getColumn1Units()).c_str(), formatUnits(curve->getColumn2Units()).c_str());

    if (c.differences() == 0)
        std::printf("Round trip: all %d values read back from %s matched what was written.\n", c.checks(), path.c_str());
    else
        std::printf("Round trip: %d of %d values read back from %s did NOT match.\n", c.differences(), c.checks(),
                    path.c_str());
    return c.differences() == 0 ? 0 : 1;
}

} // namespace

int runDemo(const std::string& path) {
    // Clears away the file of an earlier run, so the model is built from nothing. A missing file
    // is no error here, but a file that cannot be removed raises a filesystem error.
    std::filesystem::remove(path);
    build(path);
    return check(path);
}

} // namespace olvhost
