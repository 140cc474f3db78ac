#pragma once
// The shared message readers that both the menu program and the meter
// displays use log through the program's logger: one list for both, each
// program adding the readers only it uses.

class Logger;

void SharePanelReaderLoggers(Logger* logger);
