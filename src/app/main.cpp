#include "app/qt/app.h"

int main(int argc, char** argv) {
    return robotenv::RunApp(argc, argv);
}
