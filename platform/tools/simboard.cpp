/*
 * Passes the arguments after the program name to cSimBoardTool::Run, whose result is the exit
 * status.
 */
#include "SimBoardTool.h"

#include <iostream>

int main(int argc, char** argv)
{
    cSimBoardTool tool(std::cout, std::cerr);
    return tool.Run(std::vector<std::string>(argv + 1, argv + argc));
}
