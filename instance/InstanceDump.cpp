/*
 * Writes an instance as text in a fixed order: the scalar counts and weights, the per-variable
 * arrays, then one line per clause and one per occurrence list. Clauses and lists appear in stored
 * order and with internal indices, so a different order or renumbering changes the text even where
 * the formula means the same.
 */
#include "instance/InstanceDump.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace {

template <typename Container>
void appendList(std::string& text, const char* name, const Container& values) {
    text += name;
    text += ':';
    for (const auto value : values) {
        text += ' ';
        // std::to_string promotes int8_t to int, so a fixed value comes out as "-1" or "1" and not
        // as a raw character.
        text += std::to_string(value);
    }
    text += '\n';
}

}  // namespace

std::string dumpInstance(const MaxSatInstance& instance) {
    std::string text;
    char line[512];
    // 17 significant digits are enough to tell any two different doubles apart.
    std::snprintf(line, sizeof line,
                  "isWeighted %d numSoftClauses %u numHardClauses %u avgSoftWeight %.17g\n"
                  "numAddedLabels %d nVars %d nClauses %d numInternalVars %d\n"
                  "totalWeight %" PRIu64 " topWeight %" PRIu64 "\n",
                  instance.isWeighted ? 1 : 0, instance.numSoftClauses, instance.numHardClauses,
                  instance.avgSoftWeight, instance.numAddedLabels, instance.nVars, instance.nClauses,
                  instance.numInternalVars, instance.totalWeight, instance.topWeight);
    text += line;
    appendList(text, "searchFeatures", instance.searchFeatures);
    appendList(text, "fixedValues", instance.fixedValues);
    appendList(text, "originalToInternal", instance.originalToInternal);
    appendList(text, "internalToOriginal", instance.internalToOriginal);
    // Listed over every original variable: a shorter record means free beyond.
    std::vector<int> originalFixed(instance.originalFixedValues.begin(), instance.originalFixedValues.end());
    // Padding makes a short record and one with explicit zeros print alike: {1} over three
    // original variables gives "1 0 0". The max keeps a longer record from being cut.
    originalFixed.resize(std::max(originalFixed.size(), instance.originalToInternal.size()), 0);
    appendList(text, "originalFixedValues", originalFixed);
    for (const ClauseView clause : instance.clauses) {
        text += std::to_string(clause.weight);
        text += ':';
        for (const ModelLiteral literal : clause.literals) {
            // The sign is written apart from the index because variable 0 has no negative number:
            // its literals print as "+0" and "-0".
            text += literalIsPositive(literal) ? " +" : " -";
            text += std::to_string(literalVariable(literal));
        }
        text += '\n';
    }
    for (size_t v = 0; v < instance.occurrences.size(); ++v) {
        text += "occ " + std::to_string(v) + ':';
        for (const OccurrenceEntry entry : instance.occurrences[v]) {
            text += occurrenceIsPositive(entry) ? " +" : " -";
            text += std::to_string(occurrenceClause(entry));
        }
        text += '\n';
    }
    return text;
}
