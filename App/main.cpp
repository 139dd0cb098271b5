#include "Application.h"

int main() {
    return tolmo::runApplication(tolmo::ApplicationSeams::production());
}
