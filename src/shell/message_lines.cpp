/*
 * Defines the three shared message strings, empty until a caller assigns them.
 */
#include "shell/message_lines.h"

std::string MessageLine1;
std::string MessageLine2;
std::string MessageLine3;
