// shuhai: the window of 书海观潮台.
#include "app/application.h"

int main(int argc, char** argv)
{
    return shuhai::gui::RunApplication(argc, argv);
}
