// Control statements together: small programs nesting every form three deep, with early exits,
// compiled from source and run on the script machine, against the same logic written in C++.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kq_zadcompile_test.h"

namespace {

// Checks compiled control flow by its output: each script is compiled and run, and the numbers it
// prints are compared, in order, with those its C++ counterpart collects. The table pairs a script
// source with a function that appends to a vector, and the single test walks through it. A change
// to a script needs the same change in its reference.
class KqCompileFlow : public KqCompileTest {};

struct Program {
    const char* name;
    const char* source; // declares its variables, starts at "start"
    // Appends, in order, the values the script passes to out().
    std::function<void(std::vector<int>&)> reference;
};

const Program kq_programs[] = {
    {"loops in loops with break and continue at each level",
     R"(dim i,int
dim j,int
dim k,int
label start
i=0
do
  i+=1
  if i,==,2
    continue
  endif
  j=0
  while j,<,3
    j+=1
    for(k,0,<,4,1)
      if(k,==,j)
        break
      endif
      if k,==,1
        continue
      endif
      out(100*i+(10*j)+k)
    next
    if(j+i,==,5)
      break
    endif
  wend
loopwhile i,<,4
end 0)",
     [](std::vector<int>& out) {
         // The expected output is 110, 120, 130, 132, 310, 320, 410. At i = 2 the continue goes to
         // the loop condition, which still holds, so i = 3 follows.
         int i = 0;
         do {
             i += 1;
             if (i == 2) continue;
             int j = 0;
             while (j < 3) {
                 j += 1;
                 for (int k = 0; k < 4; k++) {
                     // This test must stay ahead of the continue: with j = 1 and k = 1 the loop
                     // has to end, or 112 would be printed as well.
                     if (k == j) break;
                     if (k == 1) continue;
                     out.push_back(100 * i + 10 * j + k);
                 }
                 if (j + i == 5) break;
             }
         } while (i < 4);
     }},
    {"selects in loops in selects",
     R"(dim i,int
dim j,int
label start
for(i,0,<,6,1)
  select i
  case 0
    out(0)
  case 1
    for(j,0,<,3,1)
      select j
      case 0
        out(10)
      case 2
        out(12)
        break
      default
        out(11)
      endselect
    next
    out(j)
  case 2
    if i,==,2,and,j,==,2
      out(20)
    elseif i,==,2
      out(21)
    endif
  case 4
    continue
  default
    out(99)
  endselect
  out(-i)
next
end 0)",
     [](std::vector<int>& out) {
         // j lives outside the loop because the pass for i = 2 reads the value left by the pass
         // for i = 1.
         int j = 0;
         for (int i = 0; i < 6; i++) {
             switch (i) {
             case 0: out.push_back(0); break;
             case 1:
                 for (j = 0; j < 3; j++) {
                     // An if chain stands in for the script's inner select, since there break
                     // leaves the surrounding for, while in a C++ switch it would leave only the
                     // switch. The loop thus stops with j = 2, which is printed next and makes the
                     // following pass print 20.
                     if (j == 0) {
                         out.push_back(10);
                     } else if (j == 2) {
                         out.push_back(12);
                         break;
                     } else {
                         out.push_back(11);
                     }
                 }
                 out.push_back(j);
                 break;
             case 2:
                 if (i == 2 && j == 2)
                     out.push_back(20);
                 else if (i == 2)
                     out.push_back(21);
                 break;
             // Continues the outer loop from inside the select, so -4 is never printed.
             case 4: continue;
             default: out.push_back(99);
             }
             out.push_back(-i);
         }
     }},
    {"plain forms: while, for, multi-condition if and elseif, select",
     R"(dim i,int
dim j,int
label start
i=0
while i,<,6
  i+=1
  for j,0,>=,i,1
    if j,==,2,or,j,==,4
      continue
    elseif j,>,3,and,i,!=,6
      break
    else
      select j
      case 0
        out(i*10)
      default
        out(i*10+j)
      endselect
    endif
  next
wend
end 0)",
     [](std::vector<int>& out) {
         // The script's plain for names the condition that ends the loop, j >= i, whereas the
         // parenthesised form names the one that keeps it running; hence j < i here. For i = 6 the
         // pass prints 60, 61, 63, 65.
         for (int i = 1; i <= 6; i++)
             for (int j = 0; j < i; j++) {
                 if (j == 2 || j == 4) continue;
                 if (j > 3 && i != 6) break;
                 out.push_back(j == 0 ? i * 10 : i * 10 + j);
             }
     }},
    {"returns from loops and selects inside a function",
     R"(declarefunction int,find,int,n
function find,n
  dim k,int
  for(k,0,<,10,1)
    select k
    case(n)
      if k,>,2
        return(k*2)
      endif
      return(k)
    endselect
  next
  return(-1)
endfunction
dim i,int
dim r,int
label start
for(i,0,<,5,1)
  r = find(i*3)
  out(r)
next
end 0)",
     [](std::vector<int>& out) {
         auto find = [](int n) {
             for (int k = 0; k < 10; k++)
                 if (k == n) return k > 2 ? k * 2 : k;
             return -1;
         };
         // The arguments 0, 3, 6, 9, 12 give 0, 6, 12, 18, -1, which covers the return inside the
         // nested if, the one after it and the one after the loop.
         for (int i = 0; i < 5; i++) out.push_back(find(i * 3));
     }},
    {"a do loop around nested if and else",
     R"(dim n,int
dim steps,int
dim odd,int
label start
n=27
do
  if(n % 2,==,0)
    n = n / 2
  else
    odd+=1
    if n,>,1000
      if odd,<,20
        out(n)
      endif
    endif
    n = n * 3 + 1
  endif
  steps+=1
  if steps,>,200
    break
  endif
loopwhile n,!=,1
out(steps)
out(odd)
end 0)",
     [](std::vector<int>& out) {
         // The script adds to steps and odd without setting them first, so it relies on its
         // variables starting at 0. From 27 the sequence reaches 1 after 111 steps, below the
         // limit of 200.
         int n = 27, steps = 0, odd = 0;
         do {
             if (n % 2 == 0) {
                 n = n / 2;
             } else {
                 odd += 1;
                 if (n > 1000 && odd < 20) out.push_back(n);
                 n = n * 3 + 1;
             }
             steps += 1;
             if (steps > 200) break;
         } while (n != 1);
         out.push_back(steps);
         out.push_back(odd);
     }},
};

} // namespace

TEST_F(KqCompileFlow, ProgramsPrintWhatTheirCppReferencePrints)
{
    for (const Program& program : kq_programs) {
        std::vector<int> expected;
        program.reference(expected);
        // With an empty reference, a script that printed nothing would pass the comparison.
        ASSERT_FALSE(expected.empty()) << program.name;
        EXPECT_EQ(printed(program.source), expected) << program.name;
    }
}
