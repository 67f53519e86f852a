// A generated script program of the compiler's common statements: classes (a type, its scope and
// a method), then functions of 25 lines each with locals, a for loop, an if with elseif and a
// break, a while loop, a select and a method call on an object of one of the classes. Used by the
// compiler's tests and its benchmark.
#pragma once

#include <string>

// Eight lines a class, 25 lines a function.
inline std::string kq_zadprogram_source(int classes, int functions)
{
    std::string text;
    for (int c = 0; c < classes; c++) {
        std::string n = std::to_string(c);
        text += "typedef T" + n + "\nclasstype c" + n + ",T" + n + "\ndeclarefunction int,c" + n + "_get,T" + n +
                ",s,int,v\nfunction c" + n + "_get,s,v\ndim r,int\nr = v * " + std::to_string(c % 5 + 2) +
                " + 1\nreturn(r)\nendfunction\n";
    }
    for (int k = 0; k < functions; k++) {
        std::string f = "g" + std::to_string(k);
        std::string m = std::to_string(k % 13 + 2);
        std::string c = std::to_string(k % classes);
        text += "declarefunction int," + f + ",int,n\nfunction " + f + ",n\ndim t,int\ndim i,int\ndim o,T" + c +
                "\nfor(i,0,<,n,1)\nt = t + (i * " + m +
                ") % 7\nif(t,>,100)\nt = t - 100\nelseif(t,==,50)\nbreak\nendif\nnext\nwhile t,>,10\nt = t - 3\nwend\n"
                "select t\ncase 1\nt = 2\ncase 2\nt = o->get(t)\ndefault\nt = t + 1\nendselect\nreturn(t)\n"
                "endfunction\n";
    }
    return text;
}
