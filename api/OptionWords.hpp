#pragma once
// The program's option words as a library takes them: checked against the
// option table, with errors instead of messages on standard output.
//
// The words are the command line without the program name and without the
// instance file. Checking works on copies of the table's options, so it
// never touches the values a running solve reads; applying sets the table
// itself and is for the thread that holds the process's solve.

#include <string>
#include <vector>

std::vector<std::string> splitOptionWords(const std::string& text);

// Builds the table of the options and their defaults that checking and
// applying use, once per process (later calls return at once). The table
// lives to the end of the process: built with the first Solver, before the
// caller loads its clauses, it sits below what the loading allocates and
// frees, instead of among the holes that loading leaves in the heap, where
// its blocks would split the free space that a solve then grows into.
void prepareOptionWords();

// anymaxsat::Error naming the option when a word is refused: an unknown
// option, a value the option refuses (with the option's own message), a
// word that is no option, a help option, or -mse.
void checkOptionWords(const std::vector<std::string>& words);

// Every option back to its default (the command line's defaults: -preproc
// on), then `words`, then the verbosity levels derived as the command line
// does. The words must have passed checkOptionWords.
void applyOptionWords(const std::vector<std::string>& words);
