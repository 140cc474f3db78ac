// Regpoke: reads and writes registers of the main board's logic by hand,
// through the register driver /dev/zynq_fpga. Interactive; standard input
// carries the engineer's answers (a terminal or a pipe).
//
// Exit status: the result of the last register request (0 success, 255 for
// -1 failure, 0 when there was none); 255 when the driver cannot be opened.

#include "Regpoke.h"

#include <cstdio>
#include <unistd.h>

int main()
{
    cRegpoke tool(STDIN_FILENO, stdout);
    return tool.Run();
}
