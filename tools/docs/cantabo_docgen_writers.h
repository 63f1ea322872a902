// The generator's three outputs, each as text.
#pragma once

#include "cantabo_docgen_model.h"

#include <map>
#include <string>

namespace DocGen
{
std::string writeHeader();
std::string writeManPage();
// File name (relative to the reference's folder) to contents; aExamples maps an example's file name
// to its source text.
std::map<std::string, std::string> writeHtml(const std::map<std::string, std::string> &aExamples);
const char *threadName(Cantabo::Flat::Thread aThread);
} // namespace DocGen
