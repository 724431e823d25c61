#ifndef MODALPROVE_PROVER_H
#define MODALPROVE_PROVER_H

#include "decision/decider.h"
#include "formulainput.h"

#include <map>
#include <string>
#include <vector>

class proveroptions;

// Decides every formula of its inputs and prints one SZS status line for each, with its model
// when asked; a batch of formulas of one input is decided by several threads at once, and
// printed in its order.
class prover : public formulainput {
  public:
    prover(const proveroptions& settings, modal::fdoutbuf& output, std::ostream& errors, int in);

    // 0 when every formula of the file was decided; else inputerror or unreadable.
    int provefile(const std::string& path);

  protected:
    std::string take(modal::formulareader::entry&& e, const std::string& file,
                     bool annotated) override;
    void rejected(const std::string& file) override;
    void endfile(const std::string& file) override;

  private:
    struct job {
        modal::form formula;
        std::string name;
        modal::question q;
        // Why the formula is not decided at all, or empty.
        std::string inappropriate;
        modal::decision answer;
    };

    const proveroptions& settings;
    ::modal::decider decider;
    // Formulas counted so far in each input, by its name in messages.
    std::map<std::string, std::size_t> counted;
    std::vector<job> batch;
    bool undecided = false;

    std::string nameof(const std::string& file, const std::string& tptpname);
    void decideall();
    void print(job& j);
};

#endif
