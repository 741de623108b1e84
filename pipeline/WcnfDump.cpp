/*
 * Streams the instance to the file clause by clause in a single pass, translating literals through
 * internalToOriginal on the way.
 */
#include "pipeline/WcnfDump.hpp"

#include <cinttypes>
#include <cstdio>

bool writeWcnfDump(const MaxSatInstance& instance, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) return false;
    std::fputs("c file generatejd by Tormalind Maxsat Model\n", file);
    std::fprintf(file, "p wcnf %zu %d %" PRIu64 "\n", instance.originalToInternal.size(),
                 instance.nClauses, instance.topWeight);
    for (const ClauseView clause : instance.clauses) {
        std::fprintf(file, "%" PRIu64 " ", clause.weight);
        for (const ModelLiteral literal : clause.literals) {
            const int32_t original = instance.internalToOriginal[literalVariable(literal)];
            // Original indices start at 0, but 0 ends a clause here and cannot carry a sign, so
            // index 0 becomes 1 or -1.
            std::fprintf(file, "%d ", literalIsPositive(literal) ? original + 1 : -(original + 1));
        }
        std::fputs("0\n", file);
        std::fflush(file);
    }
    std::fclose(file);
    return true;
}
