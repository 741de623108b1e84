#include "instance/AssignmentFile.hpp"

#include <cstdlib>

#include "instance/BufferedGzipReader.hpp"
#include "instance/InputFailure.hpp"
#include "pipeline/LogLine.hpp"

BitVector readAssignmentFile(const std::string& path) {
    BitVector values;
    BufferedGzipReader input;
    if (!input.open(path)) {
        logWarning("could not open file " + path + "; the start assignment is used without it");
        return values;
    }
    while (input.skipWhitespace()) {
        const int byte = input.current();
        if (byte == 'c' || byte == 's' || byte == 'o') {
            input.skipLine();
            continue;
        }
        if (byte != 'v') {
            // A bare list of literals, for example: taking it silently as no
            // values would hide that the file was not used.
            failInput(formatText("line %lld of %s: expected a c, s, o or v line",
                                 static_cast<long long>(input.lineNumber()), path.c_str()));
        }
        input.advance();
        // The values run to the end of the file, across lines.
        while (input.skipWhitespace()) {
            const int64_t literal = input.readSigned32("literal");
            if (literal == 0) continue;
            const size_t variable = static_cast<size_t>(std::llabs(literal)) - 1;
            if (variable >= values.size()) values.resize(variable + 1, false);
            values.set(variable, literal > 0);
        }
    }
    input.close();
    return values;
}
