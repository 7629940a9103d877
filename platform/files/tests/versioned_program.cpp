/*
 * A program that does nothing except carry file version 1.0.0.4.
 */
#include "files/file_version.h"

QXS_FILE_VERSION(1, 0, 0, 4);

int main() {
    return 0;
}
