#include "instance/AssignmentFile.hpp"

#include <cstdint>
#include <cstdlib>

#include "instance/BufferedGzipReader.hpp"
#include "instance/InputFailure.hpp"
#include "run/LogLine.hpp"

namespace {

// Everything after the 'v': signed variable numbers until the end of the
// stream. Another 'v' is not a number and stops the run in the tokeniser.
void readValues(BufferedGzipReader& reader, BitVector& values) {
    while (reader.skipWhitespace()) {
        const int64_t number = reader.readSigned32("variable number");
        if (number == 0) continue;
        const uint64_t variable = static_cast<uint64_t>(number < 0 ? -number : number) - 1;
        if (variable >= values.size()) values.resize(variable + 1, false);
        values.set(variable, number > 0);
    }
}

}  // namespace

BitVector readAssignmentFile(const std::string& path) {
    BitVector values;
    BufferedGzipReader reader;
    if (!reader.open(path)) {
        // Going on silently would look like a run that used the file.
        logWarning("could not open initsol file " + path + ", going on without it");
        return values;
    }
    while (reader.skipWhitespace()) {
        const int byte = reader.current();
        if (byte == 'c' || byte == 's' || byte == 'o') {
            reader.skipLine();
        } else if (byte == 'v') {
            reader.advance();
            readValues(reader, values);
            break;
        } else {
            // A bare literal list or anything else would otherwise be
            // dropped without a trace and the run would start elsewhere.
            failInput(formatText("line %lld of initsol file %s: expected a line starting with c, s, o or v",
                                 static_cast<long long>(reader.lineNumber()), path.c_str()));
        }
    }
    reader.close();
    return values;
}
