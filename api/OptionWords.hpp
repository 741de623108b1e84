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

// anymaxsat::Error naming the option when a word is refused: an unknown
// option, a value the option refuses (with the option's own message), a
// word that is no option, a help option, or -mse.
void checkOptionWords(const std::vector<std::string>& words);

// Every option back to its default (the command line's defaults: -preproc
// on), then `words`, then the verbosity levels derived as the command line
// does. The words must have passed checkOptionWords.
void applyOptionWords(const std::vector<std::string>& words);
